#!/usr/bin/env python3
"""Quorvella-qt receiving a payment, driven from the keyboard: a second node
(quorvellad, the fixture wallet, staking) pays an address of the GUI's
fresh wallet. The overview page shows the amount, the tray shows the notice
of the incoming payment, the history lists the row; its context menu's
"Edit label" labels the address (the GUI node's RPC reports the label), and
File > Export writes the history to the file typed into the save dialog,
whose rows agree with listtransactions (dates, labels, amounts, ids)."""

import csv
import datetime
import decimal
import os

from framework import FIXTURE_TIP_HEIGHT, check, check_equal, wait_until
from gui import MAIN_WINDOW, GuiScenario
from gui_start_stop import close_and_wait

AMOUNT = decimal.Decimal("12.5")
LABEL = "rent from Ada"


def history_rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


def start_gui_with_payer(scenario):
    """The payer (staking, listening) and the GUI node on the fixture
    chain without a wallet of its own, once both stand on a block the
    payer staked: from then on the GUI node is up to date."""
    display = scenario.display
    payer = scenario.add_fixture_node(["-listen"])
    node = scenario.make_gui(scenario.add_fixture_node(connect=["127.0.0.1:%d" % payer.port], wallet=False,
                                                       start=False))
    node.start(["-server", "-staking=0"], wait=False)
    node.wait_for_start(["-server", "-staking=0"])
    wid = display.wait_for_window(node, MAIN_WINDOW)
    wait_until(lambda: node.rpc("getblockcount") > FIXTURE_TIP_HEIGHT, 300, "a block staked by the payer")
    return payer, node, wid


def read_notice(scenario, node, before):
    """What tesseract reads on the tray's balloon, the first window of the
    program that was not there before the payment (it shows 10 s)."""
    display = scenario.display
    found = []

    def balloon():
        found[:] = [wid for wid, _ in display.windows(node) if wid not in before]
        return bool(found)
    wait_until(balloon, 60, "the notice of the incoming payment")
    # Scaled up: the balloon's small text reads better.
    path = scenario.path("notice.png")
    display.tool("import", "-window", found[0], "-resize", "300%", path)
    return display.read_text(path)


def run(scenario):
    display = scenario.display
    display.start_tray()
    payer, node, wid = start_gui_with_payer(scenario)
    address = node.rpc("getnewaddress")
    before = {window for window, _ in display.windows(node)}
    txid = payer.rpc("sendtoaddress", address, float(AMOUNT))
    # Its title, the amount with its sign and the kind of row (tesseract
    # may read the title's capital I small).
    notice = read_notice(scenario, node, before).lower()
    for piece in ("incoming transaction", "amount: +12.50 vorta", "type: received with"):
        check(piece in notice, "the tray notice shows %r: %r" % (piece, notice))
    wait_until(lambda: node.rpc("gettransaction", txid)["confirmations"] > 0, 300, "the payment confirmed")

    # The overview page (Alt+1) shows the new balance.
    display.key(wid, "alt+1")
    text = display.read_window_until(scenario.path("overview.png"), wid, ["12.50"])
    check("12.50" in text, "the overview shows the payment: %r" % text)
    check_equal(node.rpc("getbalance"), AMOUNT, "the GUI wallet's balance")

    # The history (Alt+4).
    display.key(wid, "alt+4")
    text = display.read_window_until(scenario.path("history.png"), wid, ["12.50", address[:8]])
    check("12.50" in text, "the history lists the payment: %r" % text)
    label_through_context_menu(display, node, wid)
    check_equal(node.rpc("validateaddress", address).get("account"), LABEL, "the label, per RPC")

    # File > Export, the file name typed into the save dialog.
    exported = scenario.path("history.csv")
    display.key(wid, "alt+f")
    display.tool("xdotool", "key", "e")
    dialog = display.wait_for_window(node, "Export Transaction Data", timeout=30)
    display.tool("xdotool", "type", "--delay", "20", exported)
    display.key(dialog, "Return")
    wait_until(lambda: os.path.exists(exported) and os.path.getsize(exported) > 0, 30, "the exported file")
    rows = history_rows(exported)
    compare_with_rpc(rows, node.rpc("listtransactions", "*", 100))
    check_equal([(row["Label"], row["Amount"]) for row in rows if row["ID"].startswith(txid)], [(LABEL, "12.50")],
                "the payment's row in the file")

    check_equal(close_and_wait(scenario, node, wid), 0, "exit code after closing the window")
    check_equal(payer.stop(), 0, "the payer's exit code")


def open_row_menu(display, wid):
    """The context menu of the history's newest row: a click low in the
    window, on the table below its rows, gives the table the focus, Home
    picks the first row and the menu key opens its menu."""
    display.click_at(wid, 0.5, 0.75)
    display.tool("xdotool", "key", "Home", "Menu")


def label_through_context_menu(display, node, wid):
    """Into the table, the newest row, and its address labelled through
    the context menu's "Edit label" (fifth entry)."""
    open_row_menu(display, wid)
    display.tool("xdotool", "key", "--delay", "100", "Down", "Down", "Down", "Down", "Down", "Return")
    editor = display.wait_for_window(node, "Edit receiving address", timeout=30)
    display.tool("xdotool", "key", "ctrl+a")
    display.tool("xdotool", "type", "--delay", "20", LABEL)
    display.key(editor, "Return")
    wait_until(lambda: not any(name == "Edit receiving address" for _, name in display.windows(node)), 30,
               "the address editor closed")


def compare_with_rpc(rows, listed):
    """Each exported row is one of listtransactions' entries: the same
    transaction, time (the file holds local time), label and amount."""
    check_equal(len(rows), len(listed), "rows exported and entries listed")
    by_txid = {entry["txid"]: entry for entry in listed}
    for row in rows:
        txid = row["ID"].split("-")[0]
        check(txid in by_txid, "the exported row %r is a listed transaction" % row)
        entry = by_txid[txid]
        when = datetime.datetime.fromtimestamp(entry["time"]).strftime("%Y-%m-%dT%H:%M:%S")
        check_equal(row["Date"][:19], when, "the date of %s" % txid)
        check_equal(row["Label"], entry.get("account", ""), "the label of %s" % txid)
        check_equal(row["Address"], entry["address"], "the address of %s" % txid)
        check_equal(decimal.Decimal(row["Amount"]), entry["amount"], "the amount of %s" % txid)
        check_equal(row["Confirmed"], "true" if entry["confirmations"] > 0 else "false", "confirmed %s" % txid)


if __name__ == "__main__":
    GuiScenario.main(run)
