#!/usr/bin/env python3
"""A node asks only its first full peer for blocks at the handshakes while
others are connected; a taller peer is asked later when the first has
nothing to give or stops giving. On 127.0.0.1:

A fresh node whose first handshake is with an empty node, and whose second
is with a node holding the fixture chain, reaches the fixture's tip.

Two nodes on branches of their own, each beside a peer of its own half
(cut apart, each mined its branch), are joined again: the node of the lower
branch is restarted, shakes hands with its own half first and then with the
other, and follows the taller branch without a block being made after the
join."""

from framework import FIXTURE_TIP_HASH, FIXTURE_TIP_HEIGHT, Scenario, check, check_equal, wait_until
from mining_template import solve, wait_for_work


def address(node):
    return "127.0.0.1:%d" % node.port


def handshaken_peers(node):
    return sum(peer["version"] != 0 for peer in node.rpc("getpeerinfo"))


def mine(scenario, node, count):
    """Makes count proof-of-work blocks on the node's tip."""
    for _ in range(count):
        height = node.rpc("getblockcount")
        work = wait_for_work(node)
        check_equal(node.rpc("getwork", solve(scenario, work["data"], work["target"])), True, "a solved unit")
        check_equal(node.rpc("getblockcount"), height + 1, "the worked block on %s's tip" % node.name)


def empty_peer_first(scenario):
    empty = scenario.add_node(["-listen"])
    source = scenario.add_fixture_node(["-listen", "-staking=0"], wallet=False, start=False)
    fresh = scenario.add_node(["-staking=0"], connect=[address(empty), address(source)])
    empty.start()
    fresh.start()
    wait_until(lambda: handshaken_peers(fresh) == 1, 60, "the fresh node's handshake with the empty one")
    source.start()
    check_equal(source.rpc("getbestblockhash"), FIXTURE_TIP_HASH, "the source holds the fixture chain")
    wait_until(lambda: handshaken_peers(fresh) == 2, 60, "the fresh node's handshake with the source")
    # Asked at once: the first blocks within seconds, then the whole chain
    # (as long as any sync of it takes on a loaded machine).
    wait_until(lambda: fresh.rpc("getblockcount") > 0, 30, "the fresh node's first blocks")
    wait_until(lambda: fresh.rpc("getbestblockhash") == FIXTURE_TIP_HASH, 240, "the fresh node at the fixture's tip")
    check_equal(fresh.rpc("getblockcount"), FIXTURE_TIP_HEIGHT, "the fresh node's height")
    check("asking 127.0.0.1:%d for blocks" % source.port in fresh.log_text(), "the source asked for blocks")
    for node in (fresh, source, empty):
        check_equal(node.stop(), 0, "%s stops" % node.name)


def branches_joined(scenario):
    lower = scenario.add_fixture_node(["-listen", "-staking=0"], start=False)
    taller = scenario.add_fixture_node(["-listen", "-staking=0"], start=False)
    lower_half = scenario.add_fixture_node(["-listen", "-staking=0"], wallet=False, start=False)
    taller_half = scenario.add_fixture_node(["-listen", "-staking=0"], wallet=False, start=False)
    lower.connect = [address(lower_half)]
    taller.connect = [address(taller_half)]
    for node in (lower_half, taller_half, lower, taller):
        node.start()

    # Apart: one block on one side, two on the other, each known to its half.
    mine(scenario, lower, 1)
    mine(scenario, taller, 2)
    for node, half in ((lower, lower_half), (taller, taller_half)):
        tip = node.rpc("getbestblockhash")
        wait_until(lambda: half.rpc("getbestblockhash") == tip, 60, "%s's block at its half" % node.name)
    taller_tip = taller.rpc("getbestblockhash")
    check(lower.rpc("getbestblockhash") != taller_tip, "two branches")

    # Joined: the lower node's first handshake is with its own half, which
    # has nothing above its height; the taller node comes second.
    check_equal(lower.stop(), 0, "the lower node stops")
    check_equal(taller.stop(), 0, "the taller node stops")
    lower.connect = [address(lower_half), address(taller)]
    lower.start()
    wait_until(lambda: handshaken_peers(lower) == 1, 60, "the lower node's handshake with its half")
    taller.start()
    wait_until(lambda: handshaken_peers(lower) == 2, 60, "the lower node's handshake with the taller one")
    wait_until(lambda: lower.rpc("getbestblockhash") == taller_tip, 60, "the lower node on the taller branch")
    check_equal(taller.rpc("getbestblockhash"), taller_tip, "no block made after the join")
    check_equal(lower.rpc("getblockcount"), FIXTURE_TIP_HEIGHT + 2, "the lower node's height")
    for node in (lower, taller, lower_half, taller_half):
        check_equal(node.stop(), 0, "%s stops" % node.name)


def run(scenario):
    empty_peer_first(scenario)
    branches_joined(scenario)


if __name__ == "__main__":
    Scenario.main(run)
