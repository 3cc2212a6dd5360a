#!/usr/bin/env python3
"""Payments, listings and accounts through quorvella-cli on one node holding
the fixture chain and its key's coins, with the accounts commands on: each
payment's id in the listings, in gettransaction and in listsinceblock; the
recipients of sendmany in their given order and a repeated one refused;
balances moved between accounts. Payments stay in the memory pool (one node
makes no blocks), and getrawmempool lists them."""

import decimal
import os
import shutil

from cli import Cli, keys, value
from framework import FIXTURE_CHAIN, FIXTURE_TIP_HASH, Scenario, check, check_equal


def entries_of(listing, txid):
    return [entry for entry in listing if value(entry, "txid") == txid]


def run(scenario):
    node = scenario.add_node(["-enableaccounts=1", "-staking=0"])
    os.makedirs(node.network_dir)
    shutil.copy(FIXTURE_CHAIN, os.path.join(node.network_dir, "bootstrap.dat"))
    scenario.make_fixture_wallet(node)
    node.start()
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
    check_equal(node.stop(), 0, "stop")


if __name__ == "__main__":
    Scenario.main(run)
