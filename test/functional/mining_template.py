#!/usr/bin/env python3
"""Proof-of-work blocks made through the work commands on two nodes of the
fixture chain, both accepted by both nodes: the first node hands out a
getwork unit in its byte layout, the build's solver finds its nonce and
getwork takes it back (block 3,000); the second node's getblocktemplate,
with a payment pooled on both, becomes a whole block that this script builds
and submits with submitblock (block 3,001), which confirms the payment on
both nodes."""

import os
import struct
import subprocess

from base58 import decode_base58check, sha256d
from framework import FIXTURE_TIP_HASH, FIXTURE_TIP_HEIGHT, RpcError, Scenario, check, check_equal, wait_until

COIN = 100000000


def swap_words(data):
    """Every 4-byte group reversed, as getwork lays out its buffers."""
    return b"".join(data[i:i + 4][::-1] for i in range(0, len(data), 4))


def sha256_midstate(block):
    """The eight SHA-256 state words after compressing one 64-byte block
    from the standard initial state (hashlib does not expose them)."""
    k = [0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
         0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
         0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
         0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
         0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
         0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
         0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
         0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2]
    state = [0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19]
    mask = 0xffffffff

    def rotr(x, n):
        return ((x >> n) | (x << (32 - n))) & mask

    w = list(struct.unpack(">16I", block))
    for i in range(16, 64):
        s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3)
        s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10)
        w.append((w[i - 16] + s0 + w[i - 7] + s1) & mask)
    a, b, c, d, e, f, g, h = state
    for i in range(64):
        t1 = (h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i]) & mask
        t2 = ((rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c))) & mask
        a, b, c, d, e, f, g, h = (t1 + t2) & mask, a, b, c, (d + t1) & mask, e, f, g
    return [(s + v) & mask for s, v in zip(state, [a, b, c, d, e, f, g, h])]


def compact_size(n):
    if n < 253:
        return bytes([n])
    if n < 0x10000:
        return b"\xfd" + struct.pack("<H", n)
    return b"\xfe" + struct.pack("<I", n)


def push(data):
    check(len(data) < 76, "a short push")
    return bytes([len(data)]) + data


def script_number(n):
    """A positive number as a script pushes it: least significant byte
    first, a zero byte added when the top bit is set."""
    data = n.to_bytes((n.bit_length() + 7) // 8, "little")
    return data + b"\0" if data[-1] & 0x80 else data


def key_id_of(address):
    version, payload = decode_base58check(address)
    check_equal(version, 111, "a key id's address on the test network")
    return payload


def coinbase(height, time, value, address):
    """A coin generation paying value base units to address, its input
    script starting with the push of the height."""
    script_sig = push(script_number(height)) + push(b"template")
    script_pubkey = b"\x76\xa9\x14" + key_id_of(address) + b"\x88\xac"
    return (struct.pack("<iI", 1, time) + compact_size(1) + b"\0" * 32 + struct.pack("<I", 0xffffffff) +
            compact_size(len(script_sig)) + script_sig + struct.pack("<I", 0xffffffff) + compact_size(1) +
            struct.pack("<q", value) + compact_size(len(script_pubkey)) + script_pubkey + struct.pack("<I", 0))


def merkle_root(transactions):
    level = [sha256d(tx) for tx in transactions]
    while len(level) > 1:
        if len(level) % 2:
            level.append(level[-1])
        level = [sha256d(level[i] + level[i + 1]) for i in range(0, len(level), 2)]
    return level[0]


def solve(scenario, data, target):
    """The getwork unit data with the nonce the build's solver finds."""
    result = subprocess.run([os.path.join(scenario.build_dir, "quorvella-solvework"), data, target],
                            capture_output=True, text=True, timeout=120)
    check(result.returncode == 0, "the solver: " + result.stderr)
    return result.stdout.strip()


def block_from_template(scenario, template, generation):
    """The serialized block of a template: the coin generation, then the
    template's transactions, solved, with no signature."""
    transactions = [generation] + [bytes.fromhex(tx["data"]) for tx in template["transactions"]]
    header = (struct.pack("<i", template["version"]) + bytes.fromhex(template["previousblockhash"])[::-1] +
              merkle_root(transactions) + struct.pack("<II", template["curtime"], int(template["bits"], 16)) + b"\0" * 4)
    # The solver takes the getwork layout: the header padded to 128 bytes, words swapped.
    padded = header + b"\x80" + b"\0" * 45 + b"\x02\x80"
    solved = swap_words(bytes.fromhex(solve(scenario, swap_words(padded).hex(),
                                             bytes.fromhex(template["target"])[::-1].hex())))
    return solved[:80] + compact_size(len(transactions)) + b"".join(transactions) + compact_size(0)


def wait_for_work(node):
    """getwork once the node has left its initial sync (ten seconds after
    its old tip last changed)."""
    work = []

    def handed_out():
        try:
            work.append(node.rpc("getwork"))
            return True
        except RpcError as error:
            check_equal(error.error["code"], -10, "only the initial sync refuses work")
            return False
    wait_until(handed_out, 60, "work from %s" % node.name)
    return work[0]


def run(scenario):
    miner = scenario.add_fixture_node(["-listen", "-staking=0"])
    other = scenario.add_node(["-staking=0"], connect=["127.0.0.1:%d" % miner.port])
    other.start()
    wait_until(lambda: other.rpc("getbestblockhash") == FIXTURE_TIP_HASH, 240, "the other node's sync")

    # getwork: the header of a block on the tip, padded and word-swapped.
    work = wait_for_work(miner)
    check_equal(list(work), ["midstate", "data", "hash1", "target"], "the buffers in order")
    check_equal(work["hash1"], "0" * 64 + "00000080" + "0" * 48 + "00010000", "hash1")
    data = swap_words(bytes.fromhex(work["data"]))
    check_equal(len(data), 128, "128 bytes of data")
    check_equal(data[80:], b"\x80" + b"\0" * 45 + b"\x02\x80", "the SHA-256 padding of 80 bytes")
    check_equal(data[4:36][::-1].hex(), FIXTURE_TIP_HASH, "the previous block")
    check_equal(bytes.fromhex(work["midstate"]), struct.pack("<8I", *sha256_midstate(data[:64])),
                "the SHA-256 state after the first 64 bytes")
    template = miner.rpc("getblocktemplate")
    check_equal(template["height"], FIXTURE_TIP_HEIGHT + 1, "the template's height")
    check_equal(data[72:76][::-1].hex(), template["bits"], "the unit's bits are the template's")
    check_equal(bytes.fromhex(work["target"])[::-1].hex(), template["target"], "the target, least significant first")
    check(miner.rpc("getwork") != work, "every unit has its own merkle root")

    # The unit unsolved is refused; solved, it is the tip of both nodes.
    check_equal(miner.rpc("getwork", work["data"]), False, "an unsolved unit")
    solved = solve(scenario, work["data"], work["target"])
    check_equal(miner.rpc("getwork", solved), True, "the solved unit")
    tip = miner.rpc("getbestblockhash")
    wait_until(lambda: other.rpc("getbestblockhash") == tip, 120, "the worked block at the other node")
    for node in (miner, other):
        block = node.rpc("getblock", tip)
        check_equal((block["height"], block["flags"].split()[0], block["proofhash"], block["nonce"]),
                    (FIXTURE_TIP_HEIGHT + 1, "proof-of-work", tip,
                     struct.unpack("<I", swap_words(bytes.fromhex(solved))[76:80])[0]),
                    "block %s at %s" % (tip, node.name))
        check_equal(block["previousblockhash"], FIXTURE_TIP_HASH, "its parent")

    # A payment pooled on both nodes goes into the other node's template.
    paid = miner.rpc("sendtoaddress", other.rpc("getnewaddress"), 3)
    wait_until(lambda: paid in other.rpc("getrawmempool"), 120, "the payment in the other node's pool")
    template = other.rpc("getblocktemplate", {"mode": "template"})
    check_equal((template["previousblockhash"], template["height"]), (tip, FIXTURE_TIP_HEIGHT + 2), "on the new tip")
    listed = [tx for tx in template["transactions"] if tx["hash"] == paid]
    check_equal(len(listed), 1, "the payment in the template")
    fee = -miner.rpc("gettransaction", paid)["fee"]
    check_equal(listed[0]["fee"], int(fee * COIN), "its fee in base units")
    check_equal(listed[0]["depends"], [], "it spends no transaction of the block")
    subsidy = other.rpc("getsubsidy")
    check_equal(template["coinbasevalue"], subsidy + listed[0]["fee"], "the reward and the fee")

    generation = coinbase(template["height"], template["curtime"], template["coinbasevalue"],
                          other.rpc("getnewaddress"))
    block = block_from_template(scenario, template, generation)
    check_equal(other.rpc("submitblock", block.hex()), None, "the submitted block")
    check_equal(other.rpc("submitblock", block.hex(), {"ignored": True}), "rejected", "the same block again")
    tip = other.rpc("getbestblockhash")
    wait_until(lambda: miner.rpc("getbestblockhash") == tip, 120, "the submitted block at the miner")
    for node in (miner, other):
        block_info = node.rpc("getblock", tip)
        check_equal((block_info["height"], block_info["flags"].split()[0]), (FIXTURE_TIP_HEIGHT + 2, "proof-of-work"),
                    "the submitted block at %s" % node.name)
        check_equal(block_info["tx"][1:], [paid], "the payment in it at %s" % node.name)
        check_equal(node.rpc("getrawmempool"), [], "an empty pool at %s" % node.name)
    check_equal(other.rpc("gettransaction", paid)["confirmations"], 1, "the payment confirmed")
    check_equal(miner.rpc("getrawtransaction", other.rpc("getblock", tip)["tx"][0]), generation.hex(),
                "the coin generation as this script built it")

    check_equal(other.stop(), 0, "the other node stops")
    check_equal(miner.stop(), 0, "the miner stops")


if __name__ == "__main__":
    Scenario.main(run)
