#!/usr/bin/env python3
"""Three nodes in a line on 127.0.0.1: the first imports the fixture chain,
the second syncs it from the first and the third from the second over the
peer protocol. All three report the same tip and the same chain trust, the
trust of 3,000 blocks at the test network's work limit, and each holds
only the links of the line."""

from framework import FIXTURE_TIP_HASH, FIXTURE_TIP_HEIGHT, Scenario, check_equal, start_nodes, wait_for_same_tip

# The trust of one block at the work limit (bits 1f00ffff): 2^256 / (target + 1).
BLOCK_TRUST = 2 ** 256 // (0xffff * 2 ** 224 + 1)


def links(node):
    """The node's outbound peers' addresses and the count of its inbound ones."""
    peers = node.rpc("getpeerinfo")
    return [peer["addr"] for peer in peers if not peer["inbound"]], sum(peer["inbound"] for peer in peers)


def run(scenario):
    first = scenario.add_fixture_node(["-listen"], wallet=False, start=False)
    second = scenario.add_node(["-listen"], connect=["127.0.0.1:%d" % first.port])
    third = scenario.add_node(connect=["127.0.0.1:%d" % second.port])
    nodes = [first, second, third]
    # In any order: a node whose first peer has nothing for it asks a taller
    # one later.
    start_nodes([third, second, first])

    check_equal(wait_for_same_tip(nodes, 240), FIXTURE_TIP_HASH, "the tip of every node")
    check_equal([node.rpc("getblockcount") for node in nodes], [FIXTURE_TIP_HEIGHT] * 3, "the heights")
    check_equal([node.rpc("getblock", FIXTURE_TIP_HASH)["chaintrust"] for node in nodes],
                ["%x" % ((FIXTURE_TIP_HEIGHT + 1) * BLOCK_TRUST)] * 3, "the chain trust of every node")
    # Only the links of the line: the third reached the first through the second.
    check_equal([links(node) for node in nodes],
                [([], 1), (["127.0.0.1:%d" % first.port], 1), (["127.0.0.1:%d" % second.port], 0)],
                "each node's outbound peers and count of inbound ones")

    for node in nodes:
        check_equal(node.stop(), 0, "%s stops" % node.name)


if __name__ == "__main__":
    Scenario.main(run)
