#!/usr/bin/env python3
"""Sending from Quorvella-qt as a person would, on the fixture chain with
the fixture wallet encrypted: on the send page the user picks two coins in
the coin control dialog (list mode, the two at the top), types a second
node's address and an amount, presses Send, answers the confirmation and
types the passphrase; the second node sees the payment and the GUI node's
own RPC shows that the transaction spends exactly the two coins. Then a
plain send, the coins chosen by the wallet, arrives the same way and
shows in the wallet's history."""

import decimal
import os
import time

from framework import check, check_equal, wait_until
from gui import MAIN_WINDOW, GuiScenario

PASSPHRASE = "correct horse battery staple"


def enable_coin_control(display):
    """The option "Display coin control features", as the settings store
    keeps it once the user ticked it."""
    folder = os.path.join(display.env["XDG_CONFIG_HOME"], "Quorvella")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Quorvella-qt-testnet.conf"), "w") as settings:
        settings.write("[General]\nfCoinControlFeatures=true\n")


def type_text(display, text):
    display.tool("xdotool", "type", "--delay", "20", text)


def fill_recipient(display, wid, address, amount):
    """The send page's first entry: Pay To (alt+t), the label (alt+l) and,
    one Tab on, the amount."""
    display.key(wid, "alt+t")
    display.tool("xdotool", "key", "ctrl+a", "BackSpace")
    type_text(display, address)
    display.tool("xdotool", "key", "alt+l", "Tab")
    display.tool("xdotool", "key", "ctrl+a", "BackSpace")
    type_text(display, amount)


def send_and_answer(scenario, node, wid, shots=None):
    """Presses Send (alt+e), answers the confirmation with Yes and the
    unlock with the passphrase; the confirmation's window id."""
    display = scenario.display
    display.key(wid, "alt+e")
    confirm = display.wait_for_window(node, "Confirm send coins", timeout=30)
    if shots is not None:
        shots.append(display.screenshot(scenario.path("confirm.png"), confirm))
    display.key(confirm, "alt+y")
    unlock = display.wait_for_window(node, "Unlock wallet", timeout=30)
    display.tool("xdotool", "windowactivate", "--sync", unlock, check_rc=False)
    type_text(display, PASSPHRASE)
    display.tool("xdotool", "key", "Return")
    wait_until(lambda: not any(name == "Unlock wallet" for _, name in display.windows(node)), 30,
               "the unlock dialog gone")
    # A payment above the free size asks for its fee.
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        fee = [wid for wid, name in display.windows(node) if name == "Confirm transaction fee"]
        if fee:
            display.key(fee[0], "alt+y")
            break
        time.sleep(0.5)


def wallet_send(node, txid):
    """This wallet's "send" entries of the transaction in its history."""
    return [entry for entry in node.rpc("listtransactions", "*", 50)
            if entry.get("txid") == txid and entry.get("category") == "send"]


def payment_txid(node, address, amount, known):
    """The id of the wallet's new send of amount to address."""
    found = []

    def there():
        found[:] = [entry["txid"] for entry in node.rpc("listtransactions", "*", 50)
                    if entry.get("category") == "send" and entry.get("address") == address
                    and entry.get("amount") == -amount and entry["txid"] not in known]
        return bool(found)
    wait_until(there, 60, "the payment in the GUI wallet's history")
    check_equal(len(found), 1, "one new send of %s" % amount)
    return found[0]


def spent_outpoints(node, txid):
    raw = node.rpc("getrawtransaction", txid)
    return sorted((vin["txid"], vin["vout"]) for vin in node.rpc("decoderawtransaction", raw)["vin"])


def click(display, wid, x, y):
    """A left click at the point of the window."""
    display.tool("xdotool", "windowactivate", "--sync", wid, check_rc=False)
    display.tool("xdotool", "mousemove", "--window", wid, str(x), str(y), "click", "1")


def open_coin_control(display, wid):
    """Clicks "Inputs..." at the top left of the send page (it has no
    mnemonic)."""
    click(display, wid, 58, 117)


def choose_two_coins(scenario, node, wid):
    """Opens the coin control dialog, switches to list mode, ticks the top
    two rows (a click on the first, Space, Down, Space) and leaves with OK."""
    display = scenario.display
    open_coin_control(display, wid)
    dialog = display.wait_for_window(node, "Coin Control", timeout=60)
    time.sleep(1)
    click(display, dialog, 243, 90)        # "List mode"
    time.sleep(1)
    click(display, dialog, 140, 147)       # the first row
    display.tool("xdotool", "key", "space", "Down", "space")
    time.sleep(1)
    display.screenshot(scenario.path("coin-control-list.png"), dialog)
    click(display, dialog, 948, 476)       # OK
    wait_until(lambda: not any(name == "Coin Control" for _, name in display.windows(node)), 30,
               "the coin control dialog closed")


def run(scenario):
    display = scenario.display
    payee = scenario.add_fixture_node(["-listen", "-staking=0"], wallet=False)
    node = scenario.add_fixture_node(["-staking=0"], connect=["127.0.0.1:%d" % payee.port])
    check(node.rpc("encryptwallet", PASSPHRASE).startswith("wallet encrypted"), "encryptwallet")
    check_equal(node.wait_for_exit(), 0, "the node stops after encryptwallet")
    scenario.make_gui(node)
    enable_coin_control(display)
    node.start(["-server"], wait=False)
    node.wait_for_start(["-server"])
    wid = display.wait_for_window(node, MAIN_WINDOW)
    wait_until(lambda: node.rpc("getconnectioncount") > 0, 60, "the GUI node connected to the payee")
    display.key(wid, "alt+2")
    time.sleep(1)

    # Coin control: the list sorts by amount, largest first; the top coin
    # is the only one of its amount, the second one of the next amount.
    coins = sorted(node.rpc("listunspent"), key=lambda coin: coin["amount"], reverse=True)
    check(len(coins) >= 3 and coins[0]["amount"] > coins[1]["amount"], "a largest coin of its own amount")
    first_address = payee.rpc("getnewaddress")
    picked_amount = decimal.Decimal("40")
    choose_two_coins(scenario, node, wid)
    fill_recipient(display, wid, first_address, "40")
    send_and_answer(scenario, node, wid)
    wait_until(lambda: payee.rpc("getreceivedbyaddress", first_address, 0) == picked_amount, 60,
               "the coin-controlled payment at the payee")
    txid = payment_txid(node, first_address, picked_amount, set())
    check(txid in payee.rpc("getrawmempool"), "the payment in the payee's memory pool")
    spent = spent_outpoints(payee, txid)
    check_equal(len(spent), 2, "the payment spends two coins")
    top = (coins[0]["txid"], coins[0]["vout"])
    check(top in spent, "the largest coin is spent")
    other = [outpoint for outpoint in spent if outpoint != top][0]
    second_amounts = [coin["amount"] for coin in coins if (coin["txid"], coin["vout"]) == other]
    check_equal(second_amounts, [coins[1]["amount"]], "the other coin is one of the second row's amount")

    # A plain send: the wallet picks the coins; the page's coin selection
    # went with the payment before.
    second_address = payee.rpc("getnewaddress")
    plain_amount = decimal.Decimal("12.5")
    fill_recipient(display, wid, second_address, "12.5")
    send_and_answer(scenario, node, wid)
    wait_until(lambda: payee.rpc("getreceivedbyaddress", second_address, 0) == plain_amount, 60,
               "the plain payment at the payee")
    plain = payment_txid(node, second_address, plain_amount, {txid})
    check(plain in payee.rpc("getrawmempool"), "the plain payment in the payee's memory pool")
    check(not set(spent_outpoints(payee, plain)) & set(spent), "the plain payment spends no coin spent before")
    check_equal(len(wallet_send(node, plain)), 1, "the plain payment in this wallet's history")
    check_equal(node.rpc("getinfo")["unlocked_until"], 0, "the wallet locked again after the send")
    display.key(wid, "alt+F4")
    check_equal(node.wait_for_exit(60), 0, "exit code after closing")
    check_equal(payee.stop(), 0, "the payee's exit code")


if __name__ == "__main__":
    GuiScenario.main(run)
