#!/usr/bin/env python3
"""The wallet's passphrase and the console, driven as a person would:
Settings > Encrypt Wallet encrypts the wallet and ends the program, which
starts again on the encrypted, locked wallet; Help > Debug window answers
"getblockcount" and "help" in its console; Settings > Unlock Wallet refuses
a wrong passphrase and then unlocks the wallet for staking only, and the
node stakes. What the program does is read back through its node's RPC,
its exit code, its wallet file and tesseract."""

import os
import re
import time

from framework import RpcError, TestFailure, check, check_equal, wait_until
from gui import MAIN_WINDOW, GuiScenario

PASSPHRASE = "seven quiet harbours 42"
WRONG_PASSPHRASE = "seven quiet harbours 43"


def type_text(display, wid, text):
    display.tool("xdotool", "windowactivate", "--sync", wid, check_rc=False)
    display.tool("xdotool", "type", "--delay", "40", text)


def read_enlarged_until(display, path, wid, wanted, timeout=30):
    """What tesseract reads on the window enlarged three times (it misreads
    the console's small digits) once every wanted piece is there; the last
    reading when the time runs out."""
    deadline = time.monotonic() + timeout
    while True:
        display.screenshot(path, wid)
        display.tool("convert", path, "-resize", "300%", path)
        text = display.read_text(path)
        if all(piece in text for piece in wanted) or time.monotonic() > deadline:
            return text
        time.sleep(0.5)


def start_gui(scenario, node):
    node.start(["-server"], wait=False)
    node.wait_for_start(["-server"])
    return scenario.display.wait_for_window(node, MAIN_WINDOW, timeout=120)


def encrypt(scenario, node, wid):
    """Settings > Encrypt Wallet: the passphrase twice, Yes to the warning,
    Return on the notice; the program's exit code."""
    display = scenario.display
    display.key(wid, "alt+s")
    display.tool("xdotool", "key", "e")
    dialog = display.wait_for_window(node, "Encrypt wallet", timeout=30)
    # The old passphrase's field is hidden: the new one has the focus.
    type_text(display, dialog, PASSPHRASE)
    display.tool("xdotool", "key", "Tab")
    type_text(display, dialog, PASSPHRASE)
    display.tool("xdotool", "key", "Return")
    question = display.wait_for_window(node, "Confirm wallet encryption", timeout=30)
    text = display.read_window_until(scenario.path("confirm.png"), question, ["LOSE ALL"])
    check("LOSE ALL OF YOUR" in text, "the warning before encryption: %r" % text)
    display.key(question, "alt+y")
    notice = display.wait_for_window(node, "Wallet encrypted", timeout=60)
    text = display.read_window_until(scenario.path("notice.png"), notice, ["close now"])
    check("will close now" in text, "the notice after encryption: %r" % text)
    display.key(notice, "Return")
    return node.wait_for_exit(120)


def console_replies(scenario, node, wid):
    """Help > Debug window, the console tab, "getblockcount" then "help"."""
    display = scenario.display
    display.key(wid, "alt+h")
    display.tool("xdotool", "key", "d")
    console = display.wait_for_window(node, "Quorvella - Debug window", timeout=30)
    display.key(console, "alt+c")
    height = node.rpc("getblockcount")
    type_text(display, console, "getblockcount")
    display.tool("xdotool", "key", "Return")
    shot = scenario.path("console-getblockcount.png")
    text = read_enlarged_until(display, shot, console, ["getblockcount", str(height)])
    reply = text.split("getblockcount", 1)[-1]
    check(re.search(r"\b%d\b" % height, reply) is not None,
          "the console's reply to getblockcount is the node's height %d: %r" % (height, text))

    type_text(display, console, "help")
    display.tool("xdotool", "key", "Return")
    # The list of commands ends with the wallet's, in order of their names.
    text = read_enlarged_until(display, scenario.path("console-help.png"), console, ["walletpassphrase"])
    check("walletpassphrase" in text and "walletlock" in text, "the console's reply to help: %r" % text)
    display.key(console, "Escape")
    wait_until(lambda: not display.is_mapped(console), 30, "the debug window closed")


def key_refusal(node):
    """The message with which the wallet refuses to give a key away; its
    lock comes before the address is looked at."""
    try:
        node.rpc("dumpprivkey", "any address")
    except RpcError as error:
        return error.error.get("message", "")
    raise TestFailure("the wallet gave a key away")


def unlock_for_staking(scenario, node, wid):
    """Settings > Unlock Wallet: a wrong passphrase is refused, the right one
    unlocks for staking only."""
    display = scenario.display
    display.key(wid, "alt+s")
    display.tool("xdotool", "key", "u")
    dialog = display.wait_for_window(node, "Unlock wallet", timeout=30)
    text = display.read_window_until(scenario.path("unlock.png"), dialog, ["staking only"])
    check("For staking only" in text, "the unlock dialog offers staking only: %r" % text)
    type_text(display, dialog, WRONG_PASSPHRASE)
    display.tool("xdotool", "key", "Return")
    refusal = display.wait_for_window(node, "Wallet unlock failed", timeout=60)
    text = display.read_window_until(scenario.path("refusal.png"), refusal, ["incorrect"])
    check("incorrect" in text, "the refusal of a wrong passphrase: %r" % text)
    display.key(refusal, "Return")
    check(display.is_mapped(dialog), "the unlock dialog stays open after a wrong passphrase")
    check("wallet passphrase" in key_refusal(node), "a wrong passphrase leaves the wallet locked")
    display.key(dialog, "ctrl+a", "BackSpace")
    type_text(display, dialog, PASSPHRASE)
    display.tool("xdotool", "key", "Return")
    wait_until(lambda: not display.is_mapped(dialog), 60, "the unlock dialog closed")


def run(scenario):
    display = scenario.display
    # The peer keeps the GUI's node online and in sync but does not stake.
    peer = scenario.add_fixture_node(["-listen", "-staking=0"])
    node = scenario.make_gui(scenario.add_fixture_node(connect=["127.0.0.1:%d" % peer.port], start=False))
    wallet_file = os.path.join(node.network_dir, "wallet.dat")

    wid = start_gui(scenario, node)
    check("unlocked_until" not in node.rpc("getinfo"), "the fixture wallet starts unencrypted")
    check_equal(encrypt(scenario, node, wid), 0, "exit code after the encryption")
    check("Quorvella exited\n" in node.log_text(), "the node stopped in order after the encryption")
    with open(wallet_file, "rb") as wallet:
        check(b"mkey" in wallet.read(), "the wallet file holds a master key record")

    # The program does not start itself again: the user does.
    wid = start_gui(scenario, node)
    info = node.rpc("getinfo")
    check_equal(info.get("unlocked_until"), 0, "the encrypted wallet starts locked")
    check_equal(node.rpc("getstakinginfo")["staking"], False, "a locked wallet does not stake")
    # The passphrase typed into the dialog is the wallet's, and locking works.
    node.rpc("walletpassphrase", PASSPHRASE, 60)
    check(node.rpc("getinfo")["unlocked_until"] > 0, "the typed passphrase unlocks the wallet")
    node.rpc("walletlock")
    check_equal(node.rpc("getinfo")["unlocked_until"], 0, "walletlock locks it again")

    console_replies(scenario, node, wid)

    unlock_for_staking(scenario, node, wid)
    refusal = key_refusal(node)
    check("unlocked for staking only" in refusal, "dumpprivkey's refusal: %r" % refusal)
    wait_until(lambda: node.rpc("getstakinginfo")["staking"], 120, "the node staking after the unlock")
    height = node.rpc("getblockcount")
    wait_until(lambda: node.rpc("getblockcount") > height, 300, "a block staked by the unlocked wallet")

    display.key(wid, "alt+F4")
    check_equal(node.wait_for_exit(60), 0, "exit code after closing the window")
    check_equal(peer.stop(), 0, "the peer's exit code")


if __name__ == "__main__":
    GuiScenario.main(run)
