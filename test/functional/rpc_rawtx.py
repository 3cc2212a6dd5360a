#!/usr/bin/env python3
"""The work, raw transaction and address commands of real nodes through
quorvella-cli: a lone node refuses work for want of peers, takes no broken
block, builds and decodes a raw transaction, refuses to pool one whose coin
it does not know, and tells valid addresses and keys from invalid ones.
With a second node connected: a raw transaction spending a fixture coin,
signed and sent on the first node, reaches the second's pool; a 2-of-2
multisignature coin of both nodes is spent by merging the half each node
signs, and the spend reaches the first node's pool."""

import decimal
import json

from base58 import base58check
from framework import FIXTURE_TIP_HASH, Scenario, check, check_equal, wait_until
from rpc_server import cli


def cli_error(scenario, node, *words):
    """The error object of a command that fails, checked against the exit code."""
    code, out, err = cli(scenario, node, *words)
    check(err.startswith("error: "), "%s fails: %r %r" % (words[0], out, err))
    error = json.loads(err[len("error: "):])
    check_equal(code, abs(error["code"]) % 256, "the exit code of %s" % words[0])
    return error


def run(scenario):
    node = scenario.add_fixture_node(["-listen", "-staking=0"])

    # No peer: no work.
    for words in (["getwork"], ["getworkex"], ["getblocktemplate"], ["getwork", "00" * 128]):
        check_equal(cli_error(scenario, node, *words), {"code": -9, "message": "Quorvella is not connected!"},
                    " ".join(words)[:20])
    check_equal(cli_error(scenario, node, "submitblock", "00"), {"code": -22, "message": "Block decode failed"},
                "a broken block")

    # A raw transaction of a made-up coin to a test-network address.
    key_id = bytes(range(20))
    address = base58check(111, key_id)  # a key id on the test network
    code, out, err = cli(scenario, node, "validateaddress", address)
    check_equal((code, json.loads(out)), (0, {"isvalid": True, "address": address, "ismine": False}), err)
    txid = "ab" * 32
    code, raw, err = cli(scenario, node, "createrawtransaction", json.dumps([{"txid": txid, "vout": 1}]),
                         json.dumps({address: 2.5}))
    check_equal((code, err), (0, ""), "createrawtransaction")
    raw = raw.strip()
    code, out, err = cli(scenario, node, "decoderawtransaction", raw)
    check_equal(code, 0, err)
    decoded = json.loads(out)
    check_equal([(i["txid"], i["vout"]) for i in decoded["vin"]], [(txid, 1)], "the decoded inputs")
    check_equal([(o["value"], o["scriptPubKey"]["addresses"]) for o in decoded["vout"]], [(2.5, [address])],
                "the decoded outputs")
    check_equal(cli_error(scenario, node, "sendrawtransaction", raw), {"code": -22, "message": "TX rejected"},
                "a transaction of an unknown coin")
    check_equal(cli_error(scenario, node, "getrawtransaction", decoded["txid"]),
                {"code": -5, "message": "No information available about transaction"}, "an unknown transaction")

    # Addresses and keys: another network's address and a bad checksum are
    # not valid; any 33 bytes are a key.
    bad_checksum = address[:-1] + ("2" if address[-1] != "2" else "3")
    for text in (base58check(115, key_id), base58check(111, key_id[:19]), bad_checksum):
        code, out, _ = cli(scenario, node, "validateaddress", text)
        check_equal((code, json.loads(out)), (0, {"isvalid": False}), text)
    code, out, _ = cli(scenario, node, "validatepubkey", "02" + "11" * 32)
    reply = json.loads(out)
    check_equal((code, reply["isvalid"], reply["ismine"], reply["iscompressed"]), (0, True, False, True),
                "a key of 33 bytes")

    other = scenario.add_node(["-staking=0"], connect=["127.0.0.1:%d" % node.port])
    other.start()
    wait_until(lambda: other.rpc("getbestblockhash") == FIXTURE_TIP_HASH, 240, "the second node's sync")
    spend_a_fixture_coin(node, other)
    spend_a_shared_coin(node, other)
    check_equal(other.stop(), 0, "the second node's exit code")
    check_equal(node.stop(), 0, "exit code")


FEE = decimal.Decimal("0.1")  # the least fee of a transaction under 1,000 bytes


def spend_a_fixture_coin(node, other):
    unspent = node.rpc("listunspent")
    coin = next(u for u in unspent if u["amount"] == 31)
    check_equal(list(coin), ["txid", "vout", "address", "scriptPubKey", "amount", "confirmations"],
                "a coin's keys (its address has no label)")
    check_equal(other.rpc("listunspent", 0), [], "the second node has nothing to spend")
    payee, change = other.rpc("getnewaddress"), node.rpc("getnewaddress")
    raw = node.rpc("createrawtransaction", [{"txid": coin["txid"], "vout": coin["vout"]}],
                   {payee: 20, change: float(31 - 20 - FEE)})

    # The second node knows the coin but not its key; the first signs it.
    unsigned = other.rpc("signrawtransaction", raw)
    check_equal(unsigned["complete"], False, "signed without the key")
    signed = node.rpc("signrawtransaction", raw)
    check_equal(signed["complete"], True, "signed with the fixture key")
    txid = node.rpc("sendrawtransaction", signed["hex"])
    check_equal(txid, node.rpc("decoderawtransaction", signed["hex"])["txid"], "the id sent")
    wait_until(lambda: txid in other.rpc("getrawmempool"), 120, "the raw transaction in the second node's pool")
    check_equal(other.rpc("getrawtransaction", txid), signed["hex"], "the pooled transaction as sent")

    # Spent at the first node; the unconfirmed outputs listed with minconf 0.
    check(all((u["txid"], u["vout"]) != (coin["txid"], coin["vout"]) for u in node.rpc("listunspent", 0)),
          "the coin spent")
    check_equal([(u["txid"], u["amount"], u["confirmations"]) for u in other.rpc("listunspent", 0)],
                [(txid, 20, 0)], "the payment at the second node")
    check_equal(other.rpc("listunspent"), [], "nothing confirmed at the second node")
    check_equal([u["amount"] for u in node.rpc("listunspent", 0, 0, [change])], [31 - 20 - FEE], "the change")


def spend_a_shared_coin(node, other):
    addresses = [peer.rpc("getnewaddress") for peer in (node, other)]
    own = node.rpc("validateaddress", addresses[0])
    check_equal(list(own), ["isvalid", "address", "ismine", "isscript", "pubkey", "iscompressed", "account"],
                "an own key's address")
    check_equal((own["ismine"], own["isscript"], own["iscompressed"], len(own["pubkey"])), (True, False, True, 66),
                "an own compressed key")
    check_equal(node.rpc("validateaddress", addresses[1])["ismine"], False, "the other node's address")
    keys = [peer.rpc("validateaddress", address)["pubkey"] for peer, address in zip((node, other), addresses)]
    shared = node.rpc("addmultisigaddress", 2, keys)
    check_equal(other.rpc("addmultisigaddress", 2, keys), shared, "the same 2-of-2 address on both nodes")
    described = node.rpc("validateaddress", shared)
    check_equal(list(described), ["isvalid", "address", "ismine", "isscript", "script", "hex", "addresses",
                                  "sigsrequired", "account"], "a shared script's address")
    check_equal((described["script"], described["addresses"], described["sigsrequired"]), ("multisig", addresses, 2),
                "the 2-of-2 script")
    funding = node.rpc("sendtoaddress", shared, 5)
    wait_until(lambda: funding in other.rpc("getrawmempool"), 120, "the funding in the second node's pool")
    vout = next(o["n"] for o in node.rpc("getrawtransaction", funding, 1)["vout"]
                if o["scriptPubKey"].get("addresses") == [shared])
    raw = node.rpc("createrawtransaction", [{"txid": funding, "vout": vout}],
                   {node.rpc("getnewaddress"): float(5 - FEE)})

    # Each node signs its half; neither half is complete.
    halves = [peer.rpc("signrawtransaction", raw) for peer in (node, other)]
    check_equal([half["complete"] for half in halves], [False, False], "one signature of two each")
    # Merged from the copies alone (no key given, so none of the wallet's),
    # whatever their order, the unsigned one among them.
    copies = halves[1]["hex"] + raw + halves[0]["hex"]
    merged = other.rpc("signrawtransaction", copies, None, [])
    check_equal(merged["complete"], True, "the halves merged")
    check_equal(other.rpc("signrawtransaction", halves[1]["hex"], None, [])["complete"], False,
                "one half alone, no key given")
    spend = other.rpc("sendrawtransaction", merged["hex"])
    wait_until(lambda: spend in node.rpc("getrawmempool"), 120, "the shared coin's spend in the first node's pool")


if __name__ == "__main__":
    Scenario.main(run)
