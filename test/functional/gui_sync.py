#!/usr/bin/env python3
"""Quorvella-qt catching up: a new GUI node syncs the fixture chain from a
second node through a slow relay. While it syncs, its status bar shows the progress label and
bar (photographed during the sync, read afterwards); at the end it stands
at the fixture's tip with the progress gone, the window answers (the about
box opens and closes), and it stops in order.
The GUI thread's longest stall is measured by bench/guisync_bench.cpp."""

from framework import FIXTURE_TIP_HEIGHT, FIXTURE_TIP_HASH, check, check_equal, wait_until
from gui import MAIN_WINDOW, GuiScenario, SlowRelay
from gui_start_stop import close_and_wait


def status_bar(display, wid, path):
    """A PNG of the bottom strip of the window, where the progress label
    and bar are: quick to read back, and without the page above, whose
    large lettering keeps tesseract from reading the status bar's (40
    pixels: a percentage would apply to the height too)."""
    display.tool("import", "-window", wid, "-gravity", "South", "-crop", "x40+0+0", "+repage", path)
    return path


def run(scenario):
    display = scenario.display
    peer = scenario.add_fixture_node(["-listen", "-staking=0"], start=False)
    # Through a slow relay: the blocks come over seconds, not the second or
    # less a fast build needs, in which the progress may never be seen.
    relay = SlowRelay(peer.port)
    node = scenario.make_gui(scenario.add_node(connect=["127.0.0.1:%d" % relay.port]))
    node.start(["-server"], wait=False)
    node.wait_for_start(["-server"])
    wid = display.wait_for_window(node, MAIN_WINDOW)
    # The peer comes once the window is up (the node keeps trying it), so
    # that the whole sync happens in view.
    peer.start()

    # The progress, photographed while the blocks come in and read back
    # afterwards: the whole sync may take a second or two, less than a few
    # readings would.
    shots = []

    def synced():
        count = node.rpc("getblockcount")
        if count < FIXTURE_TIP_HEIGHT:
            shots.append(status_bar(display, wid, scenario.path("syncing-%d.png" % len(shots))))
        return count >= FIXTURE_TIP_HEIGHT
    wait_until(synced, 300, "the sync at the fixture's tip")
    # Read until one picture shows it: a slow build takes hundreds of them,
    # and each reading costs a second or more.
    # The label shows only while the node syncs; the bar's text over its
    # two colours reads too unevenly to be asked for.
    showed = any("Synchronizing with network" in text for text in (display.read_text(shot) for shot in shots))
    check(showed, "the status bar showed the progress while the node synced (%d pictures)" % len(shots))

    # The window answers.
    display.key(wid, "alt+h")
    display.tool("xdotool", "key", "a")
    about = display.wait_for_window(node, "About Quorvella", timeout=30)
    display.key(about, "Escape")
    wait_until(lambda: not any(name == "About Quorvella" for _, name in display.windows(node)), 30,
               "the about box closed")

    wait_until(lambda: node.rpc("getblockcount") >= FIXTURE_TIP_HEIGHT, 300, "the sync at the fixture's tip")
    check_equal(node.rpc("getbestblockhash"), FIXTURE_TIP_HASH, "the GUI node's tip")
    # The status bar follows within its poll (500 ms).
    wait_until(lambda: "Synchronizing" not in display.read_text(status_bar(display, wid, scenario.path("synced.png"))),
               30, "the progress gone once synced")
    check_equal(close_and_wait(scenario, node, wid), 0, "exit code after closing the window")
    check("Quorvella exited\n" in node.log_text(), "the node stopped in order")
    check_equal(peer.stop(), 0, "the peer's exit code")
    relay.close()


if __name__ == "__main__":
    GuiScenario.main(run)
