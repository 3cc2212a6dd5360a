#!/usr/bin/env python3
"""A reorganisation on five nodes on 127.0.0.1. Two halves, each a minter
holding the fixture coins and one peer, are cut apart and each extends the
chain; joined again through a fifth node, every node follows the branch
with more trust. A payment that only the losing branch held returns to the
memory pool, confirms again on the winning branch, and the balances of
payer and payee follow it to the unit, fee included."""

from framework import Scenario, check, check_equal, start_nodes, wait_for_same_tip, wait_until
from stake import check_stake_branch

# More than the fixture's coins: a minter with this reserve stakes nothing.
RESERVE_ALL = 100000000
FUNDS = 1000
PAYMENT = 10


def address(node):
    return "127.0.0.1:%d" % node.port


def trust(node, block_hash):
    return int(node.rpc("getblock", block_hash)["chaintrust"], 16)


def mint_until(minter, condition, timeout, what):
    """Lets the minter stake until the condition holds, then holds it back
    again (a block it is signing at that moment may still come)."""
    minter.rpc("reservebalance", False)
    wait_until(condition, timeout, what)
    minter.rpc("reservebalance", True, RESERVE_ALL)


def confirmations(node, txid):
    return node.rpc("gettransaction", txid)["confirmations"]


def run(scenario):
    reserved = "-reservebalance=%d" % RESERVE_ALL
    minter_a = scenario.add_fixture_node(["-listen", reserved], start=False)
    minter_b = scenario.add_fixture_node(["-listen", reserved], start=False)
    # Until the cut every other node connects to both minters: with three
    # peers a minter mints without its pause for the sync.
    both = [address(minter_a), address(minter_b)]
    peer_a = scenario.add_fixture_node(["-staking=0"], connect=both, wallet=False, start=False)
    payer = scenario.add_fixture_node(["-listen", "-staking=0"], connect=both, wallet=False, start=False)
    joiner = scenario.add_fixture_node(["-staking=0"], connect=both, wallet=False, start=False)
    nodes = [minter_a, minter_b, peer_a, payer, joiner]
    start_nodes([peer_a, payer, joiner])
    start_nodes([minter_a, minter_b])

    # Joined: the payer's coins confirm in a block that both halves keep.
    minter_a.rpc("sendtoaddress", payer.rpc("getnewaddress"), FUNDS)
    mint_until(minter_a, lambda: payer.rpc("getbalance") == FUNDS, 120, "the payer's coins confirmed")
    fork = wait_for_same_tip(nodes, 60)
    fork_height = minter_a.rpc("getblock", fork)["height"]
    payee = peer_a.rpc("getnewaddress")

    # The cut: each peer keeps only its own half's minter, then the joiner
    # goes; no minter is ever left without a peer.
    for node, minter in ((peer_a, minter_a), (payer, minter_b)):
        check_equal(node.stop(), 0, "%s stops for the cut" % node.name)
        node.connect = [address(minter)]
        node.start()
        wait_until(lambda: node.rpc("getconnectioncount") == 1, 60, "%s back at its minter" % node.name)
    check_equal(joiner.stop(), 0, "the joiner stops")
    wait_until(lambda: [minter.rpc("getconnectioncount") for minter in (minter_a, minter_b)] == [1, 1], 60,
               "the halves apart")

    # Half b: the payment confirms there.
    paid = payer.rpc("sendtoaddress", payee, PAYMENT)
    wait_until(lambda: paid in minter_b.rpc("getrawmempool"), 60, "the payment at minter b")
    mint_until(minter_b, lambda: confirmations(payer, paid) > 0, 120, "the payment confirmed on branch b")
    first_block = payer.rpc("gettransaction", paid)["blockhash"]
    losing = wait_for_same_tip([minter_b, payer], 60)

    # Half a: more trust than branch b, without the payment. The margin of
    # two blocks covers the one block that minter b may still have been
    # signing when it was held back (a block's trust is at most 1260/1140
    # of its parent's, the retarget's bound).
    margin = 2 * int(minter_b.rpc("getblock", losing)["blocktrust"], 16)
    mint_until(minter_a, lambda: trust(minter_a, minter_a.rpc("getbestblockhash")) > trust(minter_b, losing) + margin,
               120, "branch a's trust above branch b's")
    check_equal(minter_a.rpc_error("getblock", first_block), {"code": -5, "message": "Block not found"},
                "branch b's block at minter a")
    check(paid not in minter_a.rpc("getrawmempool"), "the payment is not in half a")

    # Joined again. After its handshakes a node asks only its first peer for
    # blocks: the halves learn of each other's branch from the next block
    # announced, which minter a mints. Every node then follows branch a,
    # and the payment is back in the pool of half b.
    joiner.connect = [address(minter_a), address(payer)]
    joiner.start()
    wait_until(lambda: joiner.rpc("getconnectioncount") == 2, 60, "the joiner between the halves")
    height = minter_a.rpc("getblockcount")
    mint_until(minter_a, lambda: minter_a.rpc("getblockcount") > height, 120, "a new block on branch a")
    winning = wait_for_same_tip(nodes, 120)
    check(trust(minter_a, winning) > trust(minter_b, losing) + margin, "the nodes follow the branch with more trust")
    for node in (minter_b, payer):
        check_equal(node.rpc("getblock", first_block)["confirmations"], -1,
                    "branch b's block off the chain at " + node.name)
        check(paid in node.rpc("getrawmempool"), "the payment back in the pool of " + node.name)
    check_equal(confirmations(payer, paid), 0, "the payment unconfirmed again")
    check_stake_branch([minter_b, payer], losing, fork_height + 1)

    # Minter b confirms it again, on branch a.
    mint_until(minter_b, lambda: confirmations(payer, paid) > 0, 120, "the payment confirmed on branch a")
    tip = wait_for_same_tip(nodes, 60)
    second_block = payer.rpc("gettransaction", paid)["blockhash"]
    check(minter_a.rpc("getblock", second_block)["confirmations"] > 0, "the payment in a block of the chain")
    check_stake_branch(nodes, tip, fork_height + 1)

    fee = payer.rpc("gettransaction", paid)["fee"]
    check(fee < 0, "the payment's fee")
    check_equal(peer_a.rpc("getbalance"), PAYMENT, "the payee's balance")
    check_equal(payer.rpc("getbalance"), FUNDS - PAYMENT + fee, "the payer's balance, fee included")

    for node in nodes:
        check_equal(node.stop(), 0, "%s stops" % node.name)


if __name__ == "__main__":
    Scenario.main(run)
