#!/usr/bin/env python3
"""Photographs every window of Quorvella-qt on a private display: the
splash while the fixture chain loads, the main window, the usage box and
the missing data directory's box, as PNG files in the given folder.

    python3 test/functional/gui_screenshots.py --build build --out <folder>
(contrib/screenshots.sh <folder> runs it)."""

import argparse
import os
import sys
import traceback

from framework import check_equal, wait_until
from gui import MAIN_WINDOW, GuiScenario


def photograph(scenario, out):
    display = scenario.display
    saved = []

    def shoot(name, wid):
        saved.append(display.screenshot(os.path.join(out, name + ".png"), wid))

    node = scenario.add_gui_node(fixture=True)
    node.start(["-server"], wait=False)
    splash = []

    def main_window():
        for wid, name in display.windows(node):
            if name == MAIN_WINDOW:
                return True
            if not splash:
                splash.append(wid)
                shoot("splash", wid)
        return False
    wait_until(main_window, 240, "the main window")
    if not splash:
        print("the start-up was over before the splash could be photographed", file=sys.stderr)
    node.wait_for_start(["-server"])
    wid = display.wait_for_window(node, MAIN_WINDOW)
    shoot("main-window", wid)
    display.key(wid, "alt+F4")
    check_equal(node.wait_for_exit(60), 0, "exit code after closing")

    helper = scenario.add_gui_node()
    helper.start(["-?"], wait=False)
    wid = display.wait_for_window(helper, "Quorvella-qt", timeout=60)
    shoot("usage", wid)
    display.key(wid, "Return")
    check_equal(helper.wait_for_exit(30), 1, "exit code after the usage box")

    helper.start(["-datadir=" + scenario.path("no-such-directory")], wait=False)
    wid = display.wait_for_window(helper, "Quorvella", timeout=60)
    shoot("missing-data-directory", wid)
    display.key(wid, "Return")
    check_equal(helper.wait_for_exit(30), 1, "exit code after the data directory box")
    return saved


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build", help="the build folder (holds Quorvella-qt)")
    parser.add_argument("--out", required=True, help="the folder for the PNG files")
    options = parser.parse_args()
    out = os.path.abspath(options.out)
    os.makedirs(out, exist_ok=True)
    scenario = GuiScenario(options.build, "gui_screenshots")
    failed = True
    try:
        for path in photograph(scenario, out):
            print(path)
        failed = False
    except Exception:
        traceback.print_exc()
    finally:
        scenario.finish(failed)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
