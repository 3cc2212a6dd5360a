#!/usr/bin/env python3
"""Proof of stake on four nodes: the node holding the fixture coins mints
the first proof-of-stake block at height 3,000 and several after it; its
three peers accept every one, and all four agree on each block's stake
modifier and checksum, which stake.py computes once more from the blocks.
Then the minter's wallet is encrypted: unlocked for staking only, it mints
on and refuses to pay."""

from framework import FIXTURE_TIP_HEIGHT, Scenario, check_equal, start_nodes, wait_for_same_tip, wait_until
from stake import check_stake_branch

PASSPHRASE = "stake words"
FIRST_ROUND = 6  # proof-of-stake blocks before the wallet is encrypted
# More than the whole balance: the minter stakes nothing.
RESERVE_ALL = 100000000


def run(scenario):
    minter = scenario.add_fixture_node(["-listen"], start=False)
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
