#!/usr/bin/env python3
"""Proof of stake on four nodes: the node holding the fixture coins mints
the first proof-of-stake block at height 3,000 and several after it; its
three peers accept every one, and all four agree on each block's stake
modifier and checksum, which stake.py computes once more from the blocks.
Then the minter's wallet is encrypted: unlocked for staking only, it mints
on and refuses to pay.

The fixture's coins are years old: the reward of the 33 coins the minter
merges into its first stake wraps in the 64-bit arithmetic every node
applies, and is 0 or less for 21.6 hours of every 43.3. The nodes' clock
starts inside such a window, found by computing that reward here; the
minter then stakes fewer of the coins, and its peers accept the blocks."""

import decimal

from framework import (FIXTURE_TIP_HEIGHT, Scenario, check, check_equal, node_time, set_clock_start, start_nodes,
                       wait_for_same_tip, wait_until)
from stake import check_stake_branch

PASSPHRASE = "stake words"
FIRST_ROUND = 6  # proof-of-stake blocks before the wallet is encrypted
# More than the whole balance: the minter stakes nothing.
RESERVE_ALL = 100000000


# The fixture chain's block h is at GENESIS_TIME + 120 s * h.
GENESIS_TIME = 1470831818
COIN = 100000000
# A coin of this worth or more is never merged; merging stops once the stake
# reaches it.
MERGE_LIMIT = 1000 * COIN
# A coin staked needs this many confirmations.
STAKE_DEPTH = 20


def stake_reward(coins, stake_time):
    """The reward of a coinstake spending the coins ((value, time) pairs) at
    stake_time, as every node computes it: the coin age wraps to 64 bits and
    is read as signed before the truncating division."""
    cent_seconds = sum(value * (stake_time - coin_time) // 1000000 for value, coin_time in coins)
    product = (cent_seconds * 1000000 // 86400 % 2 ** 64) * COIN % 2 ** 64
    if product >= 2 ** 63:
        product -= 2 ** 64
    quotient = abs(product) // 36500000000
    return quotient if product >= 0 else -quotient


def merged_coins(unspent, kernel=None):
    """The coins a first stake merges: its kernel (txid, vout) first, then,
    in transaction id order, the other coins below the merge limit, until
    the stake reaches it. Without a kernel, the kernel is taken to be one of
    those first coins, as it is in most runs: the search tries the coins in
    that order."""
    eligible = []
    for output in sorted(unspent, key=lambda o: (int(o["txid"], 16), o["vout"])):
        value = int(decimal.Decimal(output["amount"]) * COIN)
        if output["confirmations"] < STAKE_DEPTH or value >= MERGE_LIMIT:
            continue
        height = FIXTURE_TIP_HEIGHT - output["confirmations"] + 1
        eligible.append(((output["txid"], output["vout"]), (value, GENESIS_TIME + 120 * height)))
    if kernel is not None:
        eligible.sort(key=lambda entry: entry[0] != kernel)  # stable: the kernel first, the rest in order
    coins = []
    for _, coin in eligible:
        coins.append(coin)
        if sum(v for v, _ in coins) >= MERGE_LIMIT:
            return coins
    raise AssertionError("the fixture coins do not reach the merge limit")


def clock_start_without_merge_reward(coins, earliest):
    """The first instant from earliest on, in steps of 10 minutes, whose next
    half hour (and the minute before, which the search tries) the merged
    coins earn no positive reward in."""
    for start in range(earliest, earliest + 4 * 86400, 600):
        if all(stake_reward(coins, t) <= 0 for t in range(start - 120, start + 1800, 30)):
            return start
    raise AssertionError("no window without a reward within four days")


def run(scenario):
    minter = scenario.add_fixture_node(["-listen", "-staking=0"])
    unspent = minter.rpc("listunspent")
    coins = merged_coins(unspent)
    check_equal(len(coins), 33, "the coins of the first stake")
    check_equal(minter.stop(), 0, "the minter stops after the import")
    minter.extra_args.remove("-staking=0")
    clock_start = clock_start_without_merge_reward(coins, node_time())
    set_clock_start(clock_start)
    # Three peers: the minter's first check after the start finds enough of
    # them and mints without its pause for the sync.
    peers = [scenario.add_fixture_node(["-staking=0"], connect=["127.0.0.1:%d" % minter.port], wallet=False,
                                       start=False) for _ in range(3)]
    nodes = [minter] + peers
    # The peers first: they connect as soon as the minter listens.
    start_nodes(peers)
    minter.start()

    wait_until(lambda: minter.rpc("getblockcount") >= FIXTURE_TIP_HEIGHT + FIRST_ROUND, 120,
               "%d proof-of-stake blocks" % FIRST_ROUND)
    minter.rpc("reservebalance", True, RESERVE_ALL)
    blocks = check_stake_branch(nodes, wait_for_same_tip(nodes, 60), FIXTURE_TIP_HEIGHT + 1)
    # The first stake, made in the window, kept fewer coins than the full
    # merge, and earned a positive reward.
    first = minter.rpc("getblockbynumber", FIXTURE_TIP_HEIGHT + 1, True)
    coinstake = first["tx"][1]
    check(stake_reward(coins, coinstake["time"]) <= 0, "the first stake lies in the window")
    # Its kernel may, now and then, lie past the coins the window was found
    # for (none of theirs met the target in time); then it merges others,
    # whose reward the window need not hold at 0 or less.
    kernel = (coinstake["vin"][0]["txid"], coinstake["vin"][0]["vout"])
    staked = merged_coins(unspent, kernel)
    if stake_reward(staked, coinstake["time"]) <= 0:
        check(1 <= len(coinstake["vin"]) < len(staked), "the first stake dropped coins: %d" % len(coinstake["vin"]))
    else:
        print("the first stake's kernel lay past the window's coins; its merge earned a reward")
        check_equal(len(coinstake["vin"]), len(staked), "the first stake merged every coin, as it earned")
    spent = sum(int(decimal.Decimal(peers[0].rpc("getrawtransaction", txin["txid"], 1)["vout"][txin["vout"]]["value"])
                    * COIN) for txin in coinstake["vin"])
    created = sum(int(decimal.Decimal(txout["value"]) * COIN) for txout in coinstake["vout"]) - spent
    check(created > 0, "the first stake's reward is positive: %d" % created)
    check_equal([block["flags"].split(" ")[0] for block in blocks], ["proof-of-stake"] * len(blocks),
                "the blocks after the fixture's tip")

    # Encrypted, the wallet is locked after the restart: no payment; then
    # unlocked for staking only: still no payment, but new blocks (the
    # reserve set above does not outlive the process).
    minter.rpc("encryptwallet", PASSPHRASE)
    check_equal(minter.wait_for_exit(), 0, "the minter stops after encryptwallet")
    minter.start()
    tip_height = minter.rpc("getblockcount")
    address = peers[0].rpc("getnewaddress")
    check_equal(minter.rpc_error("sendtoaddress", address, 1),
                {"code": -13, "message": "Error: Please enter the wallet passphrase with walletpassphrase first."},
                "a payment from the locked wallet")
    wait_until(lambda: minter.rpc("getconnectioncount") == 3, 60, "the peers back at the minter")
    check_equal(minter.rpc("walletpassphrase", PASSPHRASE, 3600, True), None, "the staking-only unlock")
    check_equal(minter.rpc_error("sendtoaddress", address, 1),
                {"code": -4, "message": "Error: Wallet unlocked for staking only, unable to create transaction."},
                "a payment from the wallet unlocked for staking only")
    check_equal(minter.rpc("getrawmempool"), [], "no payment pooled")
    wait_until(lambda: minter.rpc("getblockcount") > tip_height, 120, "a block minted by the unlocked wallet")
    minter.rpc("reservebalance", True, RESERVE_ALL)
    check_stake_branch(nodes, wait_for_same_tip(nodes, 60), tip_height + 1)

    for node in nodes:
        check_equal(node.stop(), 0, "%s stops" % node.name)


if __name__ == "__main__":
    Scenario.main(run)
