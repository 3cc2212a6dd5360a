#!/usr/bin/env python3
"""Payment URIs between instances of Quorvella-qt: a second instance started
with a URI on the data directory of a running one hands the URI over and
exits with code 0 before it opens a window, and the running one, minimised,
comes back to show the payment. After the running one was killed (its queue
left behind), a new instance with a URI starts normally, shows its own URI
(again bringing its minimised window back) and stops cleanly."""

import time

from framework import TestNode, check, check_equal, wait_until
from gui import MAIN_WINDOW, GuiScenario
from gui_start_stop import close_and_wait


def wait_for_restored_window(display, node, timeout=180):
    """The id of the node's main window once it is shown again: a payment
    URI brings a minimised window back to show the send page."""
    wid = display.wait_for_window(node, MAIN_WINDOW, timeout=timeout, visible_only=False)

    def restored():
        check(node.process.poll() is None, "%s ended with exit code %s while waiting for the payment"
              % (node.name, node.process.returncode))
        return display.is_mapped(wid)
    wait_until(restored, timeout, "the main window of %s shown for the payment" % node.name)
    return wid


def run(scenario):
    display = scenario.display
    node = scenario.add_gui_node(fixture=True)
    node.start(["-server", "-min"], wait=False)
    node.wait_for_start(["-server", "-min"])
    # The listener starts after the window is shown, a little after the
    # node's start-up.
    node.wait_for_log("ipcThread started\n", timeout=60)
    address = node.rpc("getnewaddress")
    uri = "Quorvella:%s?amount=1.5&label=x" % address
    wid = display.wait_for_window(node, MAIN_WINDOW, visible_only=False)
    check(not display.is_mapped(wid), "the window is minimised before the payment")

    # The second instance on the same data directory hands the URI over.
    second = scenario.make_gui(TestNode(node.program, node.datadir, "second"))
    banners = node.log_text(since_start=False).count("Quorvella version ")
    started = time.monotonic()
    code, out, err = second.run([uri], timeout=60)
    elapsed = time.monotonic() - started
    check_equal(code, 0, "exit code of the instance that hands the URI over (stderr: %s)" % err)
    check(elapsed < 20, "the hand-over took %.1f s" % elapsed)
    check_equal(node.log_text(since_start=False).count("Quorvella version "), banners,
                "start-ups logged: the second instance started no node")
    wait_for_restored_window(display, node, timeout=30)
    check(node.is_running(), "the running instance still runs")

    # A crash leaves the queue behind; nobody holds the data directory.
    node.kill()
    check(not node.lock_is_held(), "the lock is free after the kill")
    other = "Quorvella:%s?amount=2&label=y" % address
    node.start(["-server", "-min", other], wait=False)
    wid = wait_for_restored_window(display, node)
    node.wait_for_start(["-server", "-min"])
    check(node.is_running(), "the new instance did not hand its URI to the stale queue")
    # The listener rests a second after each URI it passes on, and the
    # program's exit does not wait for it: let it finish its rest.
    time.sleep(2)
    check_equal(close_and_wait(scenario, node, wid), 0, "exit code after closing the window")
    log = node.log_text()
    check("ipcThread exited\n" in log, "the URI listener ended: %s" % log[-2000:])
    check("Quorvella exited\n" in log, "the node stopped in order: %s" % log[-2000:])


if __name__ == "__main__":
    GuiScenario.main(run)
