#!/usr/bin/env python3
"""Photographs every window of Quorvella-qt on a private display with a
system tray: the splash while the fixture chain loads, the main window on
the fixture chain (then synced with a peer and staking), the about box, the
pages over the fixture wallet's history (overview, history, a transaction's
details, the receiving addresses, the address editor, a QR code, the
address book), the send page with two recipients, its confirmation box,
the coin control dialog in tree and in list mode, the tray icon's menu,
the sign and verify tabs, every options tab, the debug window with a reply
in its console, the passphrase dialog in each mode the menus reach
(encrypt with its warning and notice, then unlock for staking and change),
the window of a new node while it syncs, the usage box and
the missing data directory's box, as PNG files in the given folder.

    python3 test/functional/gui_screenshots.py --build build --out <folder>
(contrib/screenshots.sh <folder> runs it)."""

import argparse
import os
import sys
import time
import traceback

from framework import FIXTURE_TIP_HEIGHT, check_equal, wait_until
from gui import MAIN_WINDOW, GuiScenario, SlowRelay
from gui_history import open_row_menu
from gui_send import click, enable_coin_control, fill_recipient, open_coin_control, type_text


def photograph_pages(display, node, wid, shoot):
    """The pages and dialogs over the fixture wallet's history."""
    def dialog(name):
        return display.wait_for_window(node, name, timeout=30)

    def closed(name):
        wait_until(lambda: not any(title == name for _, title in display.windows(node)), 30, "%r closed" % name)

    display.key(wid, "alt+1")
    time.sleep(1)
    shoot("overview", wid)
    display.key(wid, "alt+4")
    time.sleep(1)
    shoot("history", wid)
    # The newest row's context menu: "Show transaction details" (sixth).
    open_row_menu(display, wid)
    display.tool("xdotool", "key", "--delay", "100", *(["Down"] * 6), "Return")
    details = dialog("Transaction details")
    time.sleep(1)
    shoot("transaction-details", details)
    display.key(details, "Escape")
    closed("Transaction details")

    display.key(wid, "alt+3")
    time.sleep(1)
    shoot("receiving-addresses", wid)
    display.key(wid, "alt+n")
    editor = dialog("New receiving address")
    display.tool("xdotool", "type", "--delay", "20", "Savings")
    shoot("address-editor", editor)
    display.key(editor, "Return")
    closed("New receiving address")
    # The QR code dialog is titled with its address.
    before = {window for window, _ in display.windows(node)}
    display.key(wid, "alt+q")
    code, address = display.wait_for_new_window(node, before)
    time.sleep(1)
    shoot("qr-code", code)
    display.key(code, "Escape")
    closed(address)
    display.key(wid, "alt+5")
    time.sleep(1)
    shoot("address-book", wid)

PASSPHRASE = "seven quiet harbours 42"


def photograph(scenario, out):
    display = scenario.display
    saved = []

    def shoot(name, wid):
        saved.append(display.screenshot(os.path.join(out, name + ".png"), wid))

    display.start_tray()
    # The peer: the fixture chain, not staking, listening for the GUI nodes.
    peer = scenario.add_fixture_node(["-listen", "-staking=0"])
    to_peer = ["127.0.0.1:%d" % peer.port]
    node = scenario.make_gui(scenario.add_fixture_node(connect=to_peer, start=False))
    enable_coin_control(display)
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

    # With the peer it stakes a block of its own: the chain is up to date,
    # and the staking icon turns on at its next refresh (every 30 s).
    wait_until(lambda: node.rpc("getblockcount") > FIXTURE_TIP_HEIGHT, 300, "a block staked by the GUI's node")
    time.sleep(35)
    shoot("main-window-synced-staking", wid)

    display.key(wid, "alt+h")
    display.tool("xdotool", "key", "a")
    about = display.wait_for_window(node, "About Quorvella", timeout=30)
    shoot("about", about)
    display.key(about, "Return")
    photograph_pages(display, node, wid, shoot)

    # The send page with two recipients, its confirmation box (cancelled:
    # nothing is sent) and the coin control dialog in both modes.
    display.key(wid, "alt+2")
    fill_recipient(display, wid, peer.rpc("getnewaddress"), "12.5")
    display.tool("xdotool", "key", "alt+r")
    # The new entry takes the focus once the page has laid it out.
    time.sleep(1)
    type_text(display, peer.rpc("getnewaddress"))
    # Pay To, the address book, paste and remove buttons, then the label.
    display.tool("xdotool", "key", "Tab", "Tab", "Tab", "Tab")
    type_text(display, "rent")
    display.tool("xdotool", "key", "Tab")
    type_text(display, "7")
    time.sleep(1)
    shoot("send-two-recipients", wid)
    display.key(wid, "alt+e")
    confirm = display.wait_for_window(node, "Confirm send coins", timeout=30)
    shoot("send-confirmation", confirm)
    display.key(confirm, "Escape")
    wait_until(lambda: not any(name == "Confirm send coins" for _, name in display.windows(node)), 30,
               "the confirmation box closed")
    open_coin_control(display, wid)
    dialog = display.wait_for_window(node, "Coin Control", timeout=60)
    time.sleep(1)
    shoot("coin-control-tree", dialog)
    click(display, dialog, 243, 90)        # "List mode"
    time.sleep(1)
    shoot("coin-control-list", dialog)
    display.key(dialog, "Escape")
    wait_until(lambda: not any(name == "Coin Control" for _, name in display.windows(node)), 30,
               "the coin control dialog closed")
    display.key(wid, "Escape")

    x, y = display.tray_icon()
    display.tool("xdotool", "mousemove", str(x), str(y), "click", "3")
    time.sleep(2)
    shoot("tray-menu", None)
    display.tool("xdotool", "key", "Escape")

    # File > Sign message, then the verify tab by its mnemonic.
    display.key(wid, "alt+f")
    display.tool("xdotool", "key", "m")
    signatures = display.wait_for_window(node, "Signatures - Sign / Verify a Message", timeout=30)
    # A new window is painted a moment after it is mapped.
    display.read_window_until(os.path.join(out, "sign-message.png"), signatures, ["sign messages"])
    saved.append(os.path.join(out, "sign-message.png"))
    display.key(signatures, "alt+v")
    time.sleep(1)
    shoot("verify-message", signatures)
    display.key(signatures, "Escape")

    display.key(wid, "alt+s")
    display.tool("xdotool", "key", "o")
    options = display.wait_for_window(node, "Options", timeout=30)
    for tab in ("main", "network", "window", "display"):
        display.key(options, "alt+" + tab[0])
        time.sleep(1)
        shoot("options-" + tab, options)
    display.key(options, "Escape")

    display.key(wid, "alt+h")
    display.tool("xdotool", "key", "d")
    console = display.wait_for_window(node, "Quorvella - Debug window", timeout=30)
    shoot("debug-window-information", console)
    display.key(console, "alt+c")
    display.tool("xdotool", "type", "getinfo")
    display.tool("xdotool", "key", "Return")
    display.read_window_until(os.path.join(out, "debug-window-console.png"), console, ["blocks"])
    saved.append(os.path.join(out, "debug-window-console.png"))
    display.key(console, "Escape")

    # The passphrase dialog in each mode the menus reach: encrypting ends
    # the program, the next start offers unlocking and a new passphrase.
    display.key(wid, "alt+s")
    display.tool("xdotool", "key", "e")
    dialog = display.wait_for_window(node, "Encrypt wallet", timeout=30)
    shoot("passphrase-encrypt", dialog)
    display.tool("xdotool", "type", PASSPHRASE)
    display.tool("xdotool", "key", "Tab")
    display.tool("xdotool", "type", PASSPHRASE)
    display.tool("xdotool", "key", "Return")
    question = display.wait_for_window(node, "Confirm wallet encryption", timeout=30)
    shoot("passphrase-encrypt-confirm", question)
    display.key(question, "alt+y")
    notice = display.wait_for_window(node, "Wallet encrypted", timeout=60)
    shoot("passphrase-encrypted", notice)
    display.key(notice, "Return")
    check_equal(node.wait_for_exit(120), 0, "exit code after the encryption")

    node.start(["-server"], wait=False)
    node.wait_for_start(["-server"])
    wid = display.wait_for_window(node, MAIN_WINDOW)
    display.key(wid, "alt+s")
    display.tool("xdotool", "key", "u")
    dialog = display.wait_for_window(node, "Unlock wallet", timeout=30)
    shoot("passphrase-unlock-staking", dialog)
    display.key(dialog, "Escape")
    display.key(wid, "alt+s")
    display.tool("xdotool", "key", "c")
    dialog = display.wait_for_window(node, "Change passphrase", timeout=30)
    shoot("passphrase-change", dialog)
    display.key(dialog, "Escape")
    display.key(wid, "alt+F4")
    check_equal(node.wait_for_exit(60), 0, "exit code after closing")

    # A node without the chain, catching up from the peer.
    relay = SlowRelay(peer.port)  # a sync that lasts long enough to be seen
    syncing = scenario.make_gui(scenario.add_node(connect=["127.0.0.1:%d" % relay.port]))
    syncing.start(["-server"], wait=False)
    syncing.wait_for_start(["-server"])
    wid = display.wait_for_window(syncing, MAIN_WINDOW)
    wait_until(lambda: syncing.rpc("getblockcount") > 0, 120, "the sync under way")
    time.sleep(1)
    shoot("main-window-syncing", wid)
    display.key(wid, "alt+F4")
    check_equal(syncing.wait_for_exit(60), 0, "exit code of the syncing node after closing")
    check_equal(peer.stop(), 0, "the peer's exit code")
    relay.close()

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
