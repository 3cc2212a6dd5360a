#!/usr/bin/env python3
"""Quorvella-qt runs a node around its window: on the fixture chain and
wallet it shows the splash while it loads (none with "-min" or "-splash=0",
and "-min" starts the window minimised), answers RPC with "-server", stops
the node in order when its window is closed, and leaves a data directory
that quorvellad then runs on."""

import subprocess

from framework import FIXTURE_TIP_HEIGHT, TestNode, check, check_equal, wait_until
from gui import MAIN_WINDOW, GuiScenario


def start_and_watch(scenario, node, args):
    """Starts the GUI node; returns (the main window, whether another window
    of it was visible before the main window appeared)."""
    display = scenario.display
    node.start(args, wait=False)
    splash_seen = []

    def main_window():
        windows = display.windows(node)
        splash_seen.extend(name for _, name in windows if name != MAIN_WINDOW)
        return any(name == MAIN_WINDOW for _, name in windows)
    if "-min" in args:
        # A minimised window is never visible: wait for the start-up instead.
        node.wait_for_log("Done loading\n", timeout=180)
        wid = display.wait_for_window(node, MAIN_WINDOW, timeout=60, visible_only=False)
    else:
        wait_until(main_window, 180, "the main window of " + node.name)
        wid = display.wait_for_window(node, MAIN_WINDOW)
    node.wait_for_start(args)
    return wid, bool(splash_seen)


def close_and_wait(scenario, node, wid):
    """Closes the main window as a user would (the window manager's alt+F4,
    again while a minimised window is still being raised); the exit code."""
    for _ in range(5):
        scenario.display.key(wid, "alt+F4")
        try:
            node.process.wait(10)
            break
        except subprocess.TimeoutExpired:
            pass
    return node.wait_for_exit(60)


def run(scenario):
    display = scenario.display
    node = scenario.add_gui_node(fixture=True)

    # The first start imports the fixture chain behind the splash.
    wid, splash = start_and_watch(scenario, node, ["-server"])
    check(splash, "a splash screen while the node loads")
    check(display.is_mapped(wid), "the main window is shown")
    check_equal(node.rpc("getblockcount"), FIXTURE_TIP_HEIGHT, "the fixture chain in the GUI's node")
    check_equal(close_and_wait(scenario, node, wid), 0, "exit code after closing the window")
    log = node.log_text()
    check("Quorvella exited\n" in log, "the node stopped in order: %s" % log[-2000:])

    for args, minimised in ((["-server", "-min"], True), (["-server", "-splash=0"], False)):
        wid, splash = start_and_watch(scenario, node, args)
        check(not splash, "%s: no splash screen" % args)
        check_equal(display.is_mapped(wid), not minimised, "%s: the window is shown" % args)
        check_equal(node.rpc("getblockcount"), FIXTURE_TIP_HEIGHT, "%s: the chain" % args)
        check_equal(close_and_wait(scenario, node, wid), 0, "%s: exit code after closing" % args)

    # The headless node takes over the data directory.
    daemon = TestNode(scenario.program, node.datadir, "daemon")
    scenario.nodes.append(daemon)
    daemon.start()
    check_equal(daemon.rpc("getblockcount"), FIXTURE_TIP_HEIGHT, "quorvellad on the GUI's data directory")
    check_equal(daemon.stop(), 0, "quorvellad's exit code")


if __name__ == "__main__":
    GuiScenario.main(run)
