#!/usr/bin/env python3
"""Quorvella-qt with a system tray: its icon sits in the tray, the about
box shows the program's full version, and with "minimise on close" set
closing the window leaves the program running in the tray, where Exit in
the icon's menu stops the node in order (exit code 0)."""

import os
import re

from framework import FIXTURE_TIP_HEIGHT, check, check_equal, wait_until
from gui import MAIN_WINDOW, GuiScenario


def run(scenario):
    display = scenario.display
    display.start_tray()
    node = scenario.add_gui_node(fixture=True)
    settings = os.path.join(display.env["XDG_CONFIG_HOME"], "Quorvella")
    os.makedirs(settings, exist_ok=True)
    with open(os.path.join(settings, "Quorvella-qt-testnet.conf"), "w") as f:
        f.write("[General]\nfMinimizeOnClose=true\n")
    node.start(["-server"], wait=False)
    node.wait_for_start(["-server"])
    wid = display.wait_for_window(node, MAIN_WINDOW)
    icon = display.tray_icon()

    # Help, About: the version the node wrote in its log's banner.
    version = re.search(r"Quorvella version (\S+)", node.log_text()).group(1)
    display.key(wid, "alt+h")
    display.tool("xdotool", "key", "a")
    about = display.wait_for_window(node, "About Quorvella", timeout=30)
    text = display.read_window_until(scenario.path("about.png"), about, [version])
    check(version in text and "0.3.666-beta" not in text, "the about box shows %s: %r" % (version, text))
    display.key(about, "Return")
    wait_until(lambda: not any(name == "About Quorvella" for _, name in display.windows(node)), 30,
               "the about box closed")

    # Closing the window only hides it.
    display.key(wid, "alt+F4")
    wait_until(lambda: not display.is_mapped(wid), 30, "the window hidden")
    check_equal(node.rpc("getblockcount"), FIXTURE_TIP_HEIGHT, "the node still runs with its window closed")
    check(node.is_running(), "the program goes on in the tray")

    # The tray icon's menu: Exit.
    display.tool("xdotool", "mousemove", str(icon[0]), str(icon[1]), "click", "3")
    wait_until(lambda: any(display.is_mapped(w) for w, _ in display.windows(node)), 30, "the tray menu open")
    display.tool("xdotool", "key", "x")
    check_equal(node.wait_for_exit(60), 0, "exit code after Exit in the tray menu")
    log = node.log_text()
    check("Quorvella exited\n" in log, "the node stopped in order: %s" % log[-2000:])


if __name__ == "__main__":
    GuiScenario.main(run)
