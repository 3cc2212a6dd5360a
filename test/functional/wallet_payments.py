#!/usr/bin/env python3
"""Payments, listings and accounts through quorvella-cli on a node holding
the fixture chain, which finds the fixture key's coins by importing the key
(importprivkey rescans the chain), with the accounts commands on: each
payment's id in the listings, in gettransaction and in listsinceblock; the
recipients of sendmany in their given order and a repeated one refused;
balances moved between accounts. Then sendtoaddress, sendfrom and sendmany
pay a second node: the payments show unconfirmed on both, confirm in a block
the first node stakes once started again with staking on, and both balances
follow to the unit, fees and stake rewards included."""

import decimal
import os
import shutil

from base58 import base58check
from cli import Cli, keys, value
from framework import (FIXTURE_CHAIN, FIXTURE_TIP_HASH, FIXTURE_TIP_HEIGHT, Scenario, check, check_equal,
                       wait_until)

# The fixture key's private key text on the test network: the secret 30, its
# public key compressed.
FIXTURE_KEY_TEXT = base58check(239, (30).to_bytes(32, "big") + b"\x01")
# Every coin of the fixture chain: the premine of block 1 and 31 of each later block.
FIXTURE_COINS = 3000000 + 31 * (FIXTURE_TIP_HEIGHT - 1)

# More than the fixture key's coins: with it reserved the node stakes nothing.
RESERVE_ALL = 10000000
# The accounts commands (sendfrom among them) need staking off.
NO_STAKING = ["-staking=0"]


def entries_of(listing, txid):
    return [entry for entry in listing if value(entry, "txid") == txid]


def run(scenario):
    node = scenario.add_node(["-listen", "-enableaccounts=1"])
    os.makedirs(node.network_dir)
    shutil.copy(FIXTURE_CHAIN, os.path.join(node.network_dir, "bootstrap.dat"))
    payee = scenario.add_node(["-staking=0"], connect=["127.0.0.1:%d" % node.port])
    node.start(NO_STAKING)
    payee.start()
    check_equal(node.rpc("getbestblockhash"), FIXTURE_TIP_HASH, "the fixture chain imported")
    check_equal(node.rpc("getinfo")["balance"], 0, "no coin before the key")
    check_equal(node.rpc("importprivkey", FIXTURE_KEY_TEXT, ""), None, "the fixture key imported")
    info = node.rpc("getinfo")
    check_equal(info["balance"] + info["newmint"], FIXTURE_COINS, "the fixture's coins, mature and not")
    cli = Cli(scenario, node)
    own = cli.text("getnewaddress", "own")
    first, second = cli.text("getnewaddress", "first"), cli.text("getnewaddress", "second")

    # To the node's own labelled address: a send of the default account and
    # a receipt of "own", both pooled.
    paid = cli.text("sendtoaddress", own, "10", "rent", "me")
    check_equal(len(paid), 64, "a transaction id")
    listed = entries_of(cli.pairs("listtransactions", "*", "2"), paid)
    check_equal([(value(e, "category"), value(e, "account"), value(e, "amount")) for e in listed],
                [("receive", "own", 10), ("send", "", -10)], "the payment's entries, oldest first")
    for entry in listed:
        check_equal(value(entry, "confirmations"), 0, "pooled")
        check_equal((value(entry, "comment"), value(entry, "to")), ("rent", "me"), "the comments")
    details = cli.pairs("gettransaction", paid)
    check_equal(value(details, "amount"), 0, "a payment to oneself moves nothing but the fee")
    check(value(details, "fee") < 0, "its fee, negative")
    check_equal(len(value(details, "details")), 2, "a send and a receipt")

    # sendmany: the recipients in their order; a repeated one refused.
    code, error = cli.error("sendmany", "", '{"%s": 1, "%s": 2}' % (first, first))
    check_equal(error, {"code": -8, "message": "Invalid parameter, duplicated address: " + first}, "a repeated address")
    many = cli.text("sendmany", "", '{"%s": 2, "%s": 1}' % (second, first), "1", "split")
    outputs = [(value(value(out, "scriptPubKey"), "addresses")[0], value(out, "value"))
               for out in value(cli.pairs("gettransaction", many), "vout")]
    recipients = [out for out in outputs if out[0] in (first, second)]
    check_equal(recipients, [(second, 2), (first, 1)], "the recipients in their given order")

    code, error = cli.error("sendfrom", "own", first, "1")
    check_equal(error, {"code": -6, "message": "Account has insufficient funds"}, "nothing confirmed in own yet")
    fromed = cli.text("sendfrom", "", first, "1", "1", "gas", "the utility")

    # Everything is newer than the best block.
    since = cli.pairs("listsinceblock", FIXTURE_TIP_HASH)
    check_equal(value(since, "lastblock"), FIXTURE_TIP_HASH, "lastblock")
    check_equal({value(e, "txid") for e in value(since, "transactions")}, {paid, many, fromed},
                "the pooled payments since the tip")
    check_equal(set(cli.pairs("getrawmempool")), {paid, many, fromed}, "the memory pool holds the three payments")

    received = {value(e, "address"): value(e, "amount") for e in cli.pairs("listreceivedbyaddress", "0")}
    check_equal((received[own], received[first], received[second]), (10, 2, 2), "received by address")
    check_equal(cli.text("getreceivedbyaccount", "first", "0"), "2.00000000", "received by first")

    # A move between accounts.
    balances = dict(cli.pairs("listaccounts", "0"))
    check_equal(cli.text("move", "", "own", "5", "1", "savings"), "true", "move")
    moved = dict(cli.pairs("listaccounts", "0"))
    check_equal((moved[""], moved["own"]), (balances[""] - 5, balances["own"] + 5), "the balances after the move")
    check_equal(cli.text("getaccount", own), "own", "getaccount")
    check(cli.pairs("listaddressgroupings"), "address groupings")

    pay_the_other_node(node, payee)
    check_equal(payee.stop(), 0, "the payee stops")
    check_equal(node.stop(), 0, "stop")


def stake_rewards(node, first_height, last_height):
    """What the coinstakes of these blocks added: their outputs less the
    outputs they spent."""
    total = decimal.Decimal(0)
    for height in range(first_height, last_height + 1):
        block = node.rpc("getblock", node.rpc("getblockhash", height))
        check(block["flags"].startswith("proof-of-stake"), "block %d is staked" % height)
        coinstake = node.rpc("getrawtransaction", block["tx"][1], 1)
        spent = sum(node.rpc("getrawtransaction", i["txid"], 1)["vout"][i["vout"]]["value"] for i in coinstake["vin"])
        total += sum(out["value"] for out in coinstake["vout"]) - spent
    return total


def pay_the_other_node(node, payee):
    wait_until(lambda: payee.rpc("getbestblockhash") == node.rpc("getbestblockhash"), 240, "the payee's sync")
    to_one, to_two, to_three = (payee.rpc("getnewaddress") for _ in range(3))
    before = node.rpc("getinfo")
    sent = [node.rpc("sendtoaddress", to_one, 7),
            node.rpc("sendfrom", "", to_two, 3.5),
            node.rpc("sendmany", "", {to_two: 1.25, to_three: 2})]
    amounts = decimal.Decimal("13.75")
    fees = -sum(node.rpc("gettransaction", txid)["fee"] for txid in sent)
    check(fees > 0, "the payments pay fees")

    # Unconfirmed on both nodes: the payee lists them, but its balance
    # counts no coin of another's unconfirmed transaction.
    wait_until(lambda: set(sent) <= set(payee.rpc("getrawmempool")), 120, "the payments in the payee's pool")
    for txid in sent:
        check_equal(node.rpc("gettransaction", txid)["confirmations"], 0, "unconfirmed at the payer")
        check_equal(payee.rpc("gettransaction", txid)["confirmations"], 0, "unconfirmed at the payee")
    received = {e["address"]: e["amount"] for e in payee.rpc("listreceivedbyaddress", 0)}
    check_equal(received, {to_one: 7, to_two: decimal.Decimal("4.75"), to_three: 2}, "received, unconfirmed")
    check_equal(payee.rpc("getbalance", "*", 0), 0, "the payee's balance before the block")
    check_equal(node.rpc("getinfo")["balance"], before["balance"] - amounts - fees, "the payer's balance, fees included")

    # The payer, started again with staking on, takes the payments back
    # into its pool and stakes until they are in a block.
    check_equal(node.stop(), 0, "the payer stops")
    node.start()
    wait_until(lambda: all(payee.rpc("gettransaction", txid)["confirmations"] > 0 for txid in sent), 240,
               "the payments confirmed at the payee")
    node.rpc("reservebalance", True, RESERVE_ALL)
    # The balance and the height read between two equal heights belong
    # together, also if a block staked meanwhile still arrives.
    while True:
        height, info = node.rpc("getblockcount"), node.rpc("getinfo")
        if node.rpc("getblockcount") == height:
            break
    for txid in sent:
        check(node.rpc("gettransaction", txid)["confirmations"] > 0, "confirmed at the payer")
    check_equal(payee.rpc("getbalance"), amounts, "the payee's balance after the block")
    # Each block also lets one more of the fixture's coin generations mature.
    check_equal(info["balance"] + info["newmint"] + info["stake"],
                before["balance"] + before["newmint"] + before["stake"] - amounts - fees +
                stake_rewards(node, FIXTURE_TIP_HEIGHT + 1, height),
                "the payer's coins after the blocks: mature, generated and staked")


if __name__ == "__main__":
    Scenario.main(run)
