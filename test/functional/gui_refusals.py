#!/usr/bin/env python3
"""Quorvella-qt's answers that end it before any node runs, each a box on the
screen and exit code 1: a data directory that does not exist, a node
start-up that fails, and the usage box of "-?" (also in German with
"-lang=de")."""

import os
import xml.etree.ElementTree as ElementTree

from framework import SOURCE_DIR, check, check_equal
from gui import MAIN_WINDOW, GuiScenario


def german_usage_heading():
    """The German catalogue's "Usage:" of the usage box."""
    path = os.path.join(SOURCE_DIR, "src", "qt", "res", "translations", "quorvella_de.ts")
    for context in ElementTree.parse(path).getroot().iter("context"):
        if context.findtext("name") != "GUIUtil::HelpMessageBox":
            continue
        for message in context.iter("message"):
            if message.findtext("source") == "Usage:":
                return message.findtext("translation") or None
    return None


def run(scenario):
    display = scenario.display

    node = scenario.add_gui_node()
    missing = scenario.path("no-such-directory")
    node.start(["-datadir=" + missing], wait=False)
    wid = display.wait_for_window(node, "Quorvella", timeout=60)
    # The path itself may wrap anywhere in the box.
    text = display.read_window_until(scenario.path("missing.png"), wid, ("Specified data directory", "does not exist"))
    check("Specified data directory" in text and "does not exist" in text, "the box says: %r" % text)
    display.key(wid, "Return")
    check_equal(node.wait_for_exit(30), 1, "exit code after the missing data directory")

    german = german_usage_heading()
    check(german, "the German catalogue translates the usage box's heading")
    usage = [("-?", None, "Usage:"), ("-?", "-lang=de", german)]
    for option, language, heading in usage:
        args = [option] + ([language] if language else [])
        node.start(args, wait=False)
        wid = display.wait_for_window(node, "Quorvella-qt", timeout=60)
        text = display.read_window_until(scenario.path("usage%s.png" % (language or "")), wid,
                                         (heading, "Quorvella-qt"))
        check(heading in text and "Quorvella-qt" in text, "%s: the usage box says %r" % (args, text))
        display.key(wid, "Return")
        check_equal(node.wait_for_exit(30), 1, "%s exit code" % args)
        # No node was started: no log, no lock.
        check(not os.path.exists(node.log_path), "%s: no node log" % args)
        check(not os.path.exists(os.path.join(node.network_dir, ".lock")), "%s: no lock file" % args)

    # A start-up that fails shows its error through the bridge, and the
    # window never opens.
    node.start(["-paytxfee=abc"], wait=False)
    wid = display.wait_for_window(node, "Quorvella", timeout=60)
    text = display.read_window_until(scenario.path("startup-error.png"), wid, ("Invalid amount for -paytxfee",))
    check("Invalid amount for -paytxfee" in text, "the start-up error box says: %r" % text)
    check(not any(name.startswith(MAIN_WINDOW.split(" [")[0]) for _, name in display.windows(node)),
          "no main window shown")
    display.key(wid, "Return")
    check_equal(node.wait_for_exit(30), 1, "exit code after a failed start-up")


if __name__ == "__main__":
    GuiScenario.main(run)
