#!/usr/bin/env python3
"""The work, raw transaction and address commands of a real node through
quorvella-cli: a lone node refuses work for want of peers, takes no broken
block, builds and decodes a raw transaction, refuses to pool one whose coin
it does not know, and tells valid addresses and keys from invalid ones."""

import hashlib
import json

from framework import Scenario, check, check_equal
from rpc_server import cli


ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"


def base58check(version, payload):
    data = bytes([version]) + payload
    data += hashlib.sha256(hashlib.sha256(data).digest()).digest()[:4]
    number = int.from_bytes(data, "big")
    text = ""
    while number:
        number, digit = divmod(number, 58)
        text = ALPHABET[digit] + text
    return "1" * (len(data) - len(data.lstrip(b"\0"))) + text


def cli_error(scenario, node, *words):
    """The error object of a command that fails, checked against the exit code."""
    code, out, err = cli(scenario, node, *words)
    check(err.startswith("error: "), "%s fails: %r %r" % (words[0], out, err))
    error = json.loads(err[len("error: "):])
    check_equal(code, abs(error["code"]) % 256, "the exit code of %s" % words[0])
    return error


def run(scenario):
    node = scenario.add_node()
    node.start()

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
    code, out, _ = cli(scenario, node, "listunspent")
    check_equal((code, out), (0, "[]\n"), "nothing to spend")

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
    check_equal(node.stop(), 0, "exit code")


if __name__ == "__main__":
    Scenario.main(run)
