#!/usr/bin/env python3
"""The chain, mining, staking and network commands through quorvella-cli on
a node holding the fixture chain and its key's coins: every reply's keys in
order and its values against what this script computes itself (the
genesis block's size from its own fields, the hash-rate estimate from the
fixture's block times, the checkpoint's time from its block)."""

import decimal
import time

from cli import Cli, keys, value
from framework import FIXTURE_TIP_HASH, FIXTURE_TIP_HEIGHT, Scenario, check, check_equal

GENESIS_HASH = "0000c897722040fc5dec4e1386f9fa12e7875f52c0e0aadf9762924350f0b89a"
GENESIS_TIME = 1470831818
SPACING = 120  # the fixture chain's blocks: the genesis time plus 120 s per height
DIFFICULTY = decimal.Decimal("0.00001526")  # the test network's work limit, 1/65536, as written


def expected_mega_hashes():
    """The hash-rate estimate of the fixture chain, walked here from its
    block times (every block is a proof-of-work block), as the reply writes
    it: the difficulty times 4294.967296 over the spacing average."""
    spacing, previous = 30, GENESIS_TIME
    for height in range(FIXTURE_TIP_HEIGHT + 1):
        block_time = GENESIS_TIME + SPACING * height
        spacing = max((71 * spacing + 2 * (block_time - previous)) // 73, 30)
        previous = block_time
    return decimal.Decimal("%.8f" % (65535.0 / 65535 / 256 / 256 * 4294.967296 / spacing))


def run(scenario):
    node = scenario.add_fixture_node()
    cli = Cli(scenario, node)

    check_equal(cli.text("getblockcount"), str(FIXTURE_TIP_HEIGHT), "getblockcount")
    check_equal(cli.text("getbestblockhash"), FIXTURE_TIP_HASH, "getbestblockhash")
    check_equal(cli.text("getblockhash", 0), GENESIS_HASH, "getblockhash 0")
    code, error = cli.error("getblockhash", FIXTURE_TIP_HEIGHT + 1)
    check_equal((code, error), (1, {"code": -1, "message": "Block number out of range."}), "getblockhash past the tip")

    # The genesis block, then with every transaction in full.
    block = cli.pairs("getblock", GENESIS_HASH)
    check_equal(keys(block), ["hash", "confirmations", "size", "height", "version", "merkleroot", "mint", "time",
                              "nonce", "bits", "difficulty", "blocktrust", "chaintrust", "nextblockhash", "flags",
                              "proofhash", "entropybit", "modifier", "modifierchecksum", "tx"], "getblock keys")
    check_equal(value(block, "hash"), GENESIS_HASH, "hash")
    check_equal(value(block, "confirmations"), FIXTURE_TIP_HEIGHT + 1, "confirmations")
    check_equal(value(block, "height"), 0, "height")
    check_equal(value(block, "time"), GENESIS_TIME, "time")
    check_equal(value(block, "nonce"), 56474, "nonce")
    check_equal(value(block, "bits"), "1f00ffff", "bits")
    check_equal(value(block, "difficulty"), DIFFICULTY, "difficulty")
    # 2^256 / (0xffff * 2^224 + 1), rounded down.
    check_equal(value(block, "blocktrust"), "%x" % (2 ** 256 // (0xffff * 2 ** 224 + 1)), "blocktrust")
    check_equal(value(block, "chaintrust"), value(block, "blocktrust"), "chaintrust")
    check_equal(value(block, "nextblockhash"), cli.text("getblockhash", 1), "nextblockhash")
    check_equal(value(block, "proofhash"), GENESIS_HASH, "proofhash")
    check_equal(value(block, "tx"), [value(block, "merkleroot")], "one transaction: the merkle root is its id")
    check_equal(cli.pairs("getblockbynumber", 0), block, "getblockbynumber 0")

    detailed = cli.pairs("getblock", GENESIS_HASH, "true")
    tx = value(detailed, "tx")[0]
    check_equal(keys(tx), ["txid", "txid", "version", "time", "locktime", "vin", "vout"], "the transaction's keys")
    check_equal(tx[0], tx[1], "txid twice, the same")
    coinbase = value(value(tx, "vin")[0], "coinbase")
    outputs = value(tx, "vout")
    check_equal(len(outputs), 1, "one output")
    script_bytes = 0  # the genesis output's script is empty
    check_equal(value(value(outputs[0], "scriptPubKey"), "asm"), "", "an empty output script")
    # Header, transaction count, the transaction (version, time, one input
    # with its script, one output), the empty signature.
    tx_size = 4 + 4 + 1 + 36 + 1 + len(coinbase) // 2 + 4 + 1 + 8 + 1 + script_bytes + 4
    check_equal(value(block, "size"), 80 + 1 + tx_size + 1, "the block's size")

    check_equal(cli.pairs("getdifficulty"),
                [("proof-of-work", DIFFICULTY), ("proof-of-stake", DIFFICULTY), ("search-interval", 0)],
                "getdifficulty")

    checkpoint = cli.pairs("getcheckpoint")
    check_equal(keys(checkpoint), ["synccheckpoint", "height", "timestamp", "policy"], "getcheckpoint keys")
    checkpoint_block = cli.pairs("getblock", value(checkpoint, "synccheckpoint"))
    check_equal(value(checkpoint, "height"), value(checkpoint_block, "height"), "the checkpoint's height")
    check_equal(value(checkpoint, "timestamp"),
                time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime(value(checkpoint_block, "time"))),
                "the checkpoint's time")
    check_equal(value(checkpoint, "policy"), "strict", "the default policy")

    check_equal(cli.pairs("getrawmempool"), [], "an empty pool")

    # settxfee: whole hundredths of a coin, cut down; below 0.1 refused.
    for amount, fee in (("0.1", "0.10000000"), ("0.129", "0.12000000"), ("2", "2.00000000")):
        check_equal(cli.text("settxfee", amount), "true", "settxfee " + amount)
        check_equal(str(value(cli.pairs("getinfo"), "paytxfee")), fee, "the fee after settxfee " + amount)
    code, error = cli.error("settxfee", "0.09")
    check_equal(error["code"], -1, "settxfee 0.09")
    check(error["message"].startswith("settxfee <amount>\n"), "settxfee 0.09 answers its help")
    check_equal(cli.error("settxfee", "0")[1], {"code": -3, "message": "Invalid amount"}, "settxfee 0")

    # The next block's subsidy at height 2999; the target text does not matter.
    check_equal(cli.text("getsubsidy"), "3100000000", "getsubsidy")
    check_equal(cli.text("getsubsidy", "1d00ffff"), "3100000000", "getsubsidy with a target")

    mining = cli.pairs("getmininginfo")
    check_equal(keys(mining), ["blocks", "currentblocksize", "currentblocktx", "difficulty", "blockvalue",
                               "netmhashps", "netstakeweight", "errors", "pooledtx", "stakeweight",
                               "stakeinterest", "testnet"], "getmininginfo keys")
    check_equal(value(mining, "blocks"), FIXTURE_TIP_HEIGHT, "blocks")
    check_equal(value(mining, "difficulty"), cli.pairs("getdifficulty"), "difficulty")
    check_equal(value(mining, "blockvalue"), 3100000000, "blockvalue")
    check_equal(value(mining, "netmhashps"), expected_mega_hashes(), "netmhashps")
    check_equal(value(mining, "netstakeweight"), 0, "no stakes yet")
    check_equal(value(mining, "pooledtx"), 0, "pooledtx")
    check_equal(value(mining, "stakeinterest"), 5000000, "stakeinterest")
    check_equal(value(mining, "testnet"), True, "testnet")
    weights = value(mining, "stakeweight")
    check_equal(keys(weights), ["minimum", "maximum", "combined"], "stakeweight keys")

    staking = cli.pairs("getstakinginfo")
    check_equal(keys(staking), ["enabled", "staking", "errors", "currentblocksize", "currentblocktx", "pooledtx",
                                "difficulty", "search-interval", "weight", "netstakeweight", "expectedtime"],
                "getstakinginfo keys")
    check_equal(value(staking, "enabled"), True, "staking enabled by default")
    check_equal(value(staking, "weight"), value(weights, "combined"), "the wallet's weight in both")
    check(value(staking, "weight") > 0, "the fixture key's coins have weight")
    check_equal(value(staking, "difficulty"), DIFFICULTY, "the stake difficulty")
    check_equal(value(staking, "netstakeweight"), 0, "no network stake weight yet")
    # Without peers the minter waits: not staking, no expected time.
    check_equal(value(staking, "staking"), False, "not staking without peers")
    check_equal(value(staking, "expectedtime"), -1, "no expected time")

    check_equal(cli.text("getconnectioncount"), "0", "getconnectioncount")
    check_equal(cli.pairs("getpeerinfo"), [], "getpeerinfo")
    check_equal(node.stop(), 0, "stop")

    # With "-staking=0" getstakinginfo says so.
    node.start(["-staking=0"])
    check_equal(value(Cli(scenario, node).pairs("getstakinginfo"), "enabled"), False, "staking off")
    check_equal(node.stop(), 0, "second stop")


if __name__ == "__main__":
    Scenario.main(run)
