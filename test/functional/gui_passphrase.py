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

from framework import FIXTURE_TIP_HASH, RpcError, TestFailure, check, check_equal, start_nodes, wait_until
from gui import MAIN_WINDOW, GuiScenario

PASSPHRASE = "seven quiet harbours 42"
WRONG_PASSPHRASE = "seven quiet harbours 43"


def focus(display, wid, timeout=30):
    """Brings the window to the front and waits until it holds the
    keyboard focus, as a person waits for a window before typing into it:
    a slow build maps and activates its windows late."""
    deadline = time.monotonic() + timeout
    while True:
        display.tool("xdotool", "windowactivate", wid, check_rc=False)
        time.sleep(0.2)
        active = (display.tool("xdotool", "getactivewindow", check_rc=False) or "").strip()
        if active == wid:
            return
        if time.monotonic() > deadline:
            raise TestFailure("the window %s did not take the focus (the active one is %r)" % (wid, active))


def press(display, wid, *keys):
    """The keys, typed into the window once it has the focus."""
    focus(display, wid)
    display.tool("xdotool", "key", "--clearmodifiers", *keys)


def type_text(display, wid, text):
    focus(display, wid)
    display.tool("xdotool", "type", "--delay", "40", text)


def choose(scenario, node, wid, menu_key, item_key):
    """A menu's item by its mnemonics: the item's key once the menu shows
    (typed before, it would go to the window instead)."""
    display = scenario.display
    before = [found for found, _ in display.windows(node)]
    press(display, wid, menu_key)
    display.wait_for_new_window(node, before, timeout=30)
    display.tool("xdotool", "key", item_key)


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
    choose(scenario, node, wid, "alt+s", "e")
    dialog = display.wait_for_window(node, "Encrypt wallet", timeout=30)
    # The old passphrase's field is hidden: the new one has the focus.
    type_text(display, dialog, PASSPHRASE)
    press(display, dialog, "Tab")
    type_text(display, dialog, PASSPHRASE)
    press(display, dialog, "Return")
    question = display.wait_for_window(node, "Confirm wallet encryption", timeout=30)
    text = display.read_window_until(scenario.path("confirm.png"), question, ["LOSE ALL"])
    check("LOSE ALL OF YOUR" in text, "the warning before encryption: %r" % text)
    press(display, question, "alt+y")
    notice = display.wait_for_window(node, "Wallet encrypted", timeout=60)
    text = display.read_window_until(scenario.path("notice.png"), notice, ["close now"])
    check("will close now" in text, "the notice after encryption: %r" % text)
    press(display, notice, "Return")
    return node.wait_for_exit(120)


def console_replies(scenario, node, wid):
    """Help > Debug window, the console tab, "getblockcount" then "help"."""
    display = scenario.display
    choose(scenario, node, wid, "alt+h", "d")
    console = display.wait_for_window(node, "Quorvella - Debug window", timeout=30)
    press(display, console, "alt+c")
    # The person waits for the console's prompt before typing.
    text = read_enlarged_until(display, scenario.path("console.png"), console, ["Welcome"])
    check("Welcome" in text, "the console's welcome text: %r" % text)
    height = node.rpc("getblockcount")
    type_text(display, console, "getblockcount")
    press(display, console, "Return")
    shot = scenario.path("console-getblockcount.png")
    text = read_enlarged_until(display, shot, console, ["getblockcount", str(height)])
    reply = text.split("getblockcount", 1)[-1]
    check(re.search(r"\b%d\b" % height, reply) is not None,
          "the console's reply to getblockcount is the node's height %d: %r" % (height, text))

    type_text(display, console, "help")
    press(display, console, "Return")
    # The list of commands ends with the wallet's, in order of their names.
    text = read_enlarged_until(display, scenario.path("console-help.png"), console, ["walletpassphrase"])
    check("walletpassphrase" in text and "walletlock" in text, "the console's reply to help: %r" % text)
    press(display, console, "Escape")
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
    choose(scenario, node, wid, "alt+s", "u")
    dialog = display.wait_for_window(node, "Unlock wallet", timeout=30)
    text = display.read_window_until(scenario.path("unlock.png"), dialog, ["staking only"])
    check("For staking only" in text, "the unlock dialog offers staking only: %r" % text)
    type_text(display, dialog, WRONG_PASSPHRASE)
    press(display, dialog, "Return")
    refusal = display.wait_for_window(node, "Wallet unlock failed", timeout=60)
    text = display.read_window_until(scenario.path("refusal.png"), refusal, ["incorrect"])
    check("incorrect" in text, "the refusal of a wrong passphrase: %r" % text)
    press(display, refusal, "Return")
    check(display.is_mapped(dialog), "the unlock dialog stays open after a wrong passphrase")
    check("wallet passphrase" in key_refusal(node), "a wrong passphrase leaves the wallet locked")
    press(display, dialog, "ctrl+a", "BackSpace")
    type_text(display, dialog, PASSPHRASE)
    press(display, dialog, "Return")
    wait_until(lambda: not display.is_mapped(dialog), 60, "the unlock dialog closed")


def run(scenario):
    display = scenario.display
    # The peer keeps the GUI's node online and in sync but does not stake.
    peer = scenario.add_fixture_node(["-listen", "-staking=0"], start=False)
    node = scenario.add_fixture_node(connect=["127.0.0.1:%d" % peer.port], start=False)
    # Both import the fixture chain as plain nodes (the GUI's not staking
    # yet); the GUI program then starts on the imported chain.
    start_nodes([peer, node], ["-staking=0"])
    for imported in (peer, node):
        check_equal(imported.rpc("getbestblockhash"), FIXTURE_TIP_HASH, "the fixture chain in " + imported.name)
    check_equal(node.stop(), 0, "exit code after the import")
    scenario.make_gui(node)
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

    height = node.rpc("getblockcount")
    unlock_for_staking(scenario, node, wid)
    refusal = key_refusal(node)
    check("unlocked for staking only" in refusal, "dumpprivkey's refusal: %r" % refusal)
    # The minter first waits a minute for more peers; the node then reports
    # staking once a search found no kernel, so a search that finds one at
    # once shows the block first. The peer does not stake: a new block is
    # the wallet's.
    def staked():
        return node.rpc("getblockcount") > height
    wait_until(lambda: staked() or node.rpc("getstakinginfo")["staking"], 300, "the node staking after the unlock")
    wait_until(staked, 300, "a block staked by the unlocked wallet")

    display.key(wid, "alt+F4")
    check_equal(node.wait_for_exit(60), 0, "exit code after closing the window")
    check_equal(peer.stop(), 0, "the peer's exit code")


if __name__ == "__main__":
    GuiScenario.main(run)
