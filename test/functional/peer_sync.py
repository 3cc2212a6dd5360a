#!/usr/bin/env python3
"""Two nodes on 127.0.0.1: the second, connected only to the first, syncs
the fixture chain from it over the peer protocol, receives a payment made on
the first into its memory pool, and then follows a block that the first
stakes with the fixture key's coins."""

from framework import FIXTURE_TIP_HASH, FIXTURE_TIP_HEIGHT, Scenario, check, check_equal, wait_until


def run(scenario):
    source = scenario.add_fixture_node(["-listen"], start=False)
    # The follower holds no coin of its own and stakes nothing.
    follower = scenario.add_node(["-staking=0"], connect=["127.0.0.1:%d" % source.port])

    source.start(["-staking=0"])
    check_equal(source.rpc("getblockcount"), FIXTURE_TIP_HEIGHT, "the source holds the fixture chain")
    follower.start()
    wait_until(lambda: follower.rpc("getblockcount") == FIXTURE_TIP_HEIGHT, 240, "the follower's sync")
    check_equal(follower.rpc("getbestblockhash"), FIXTURE_TIP_HASH, "the follower's tip")
    check_equal(source.rpc("getconnectioncount"), 1, "the source's peers")
    check_equal(follower.rpc("getconnectioncount"), 1, "the follower's peers")
    inbound = [peer["inbound"] for peer in source.rpc("getpeerinfo")]
    check_equal(inbound, [True], "the follower is the source's inbound peer")
    check("ThreadSocketHandler started\n" in follower.log_text(), "the follower's socket loop ran")

    # A payment made on the source reaches the follower's memory pool.
    paid = source.rpc("sendtoaddress", follower.rpc("getnewaddress"), 1)
    wait_until(lambda: paid in follower.rpc("getrawmempool"), 120, "the payment in the follower's pool")

    # The source restarts staking: its new block reaches the follower.
    check_equal(source.stop(), 0, "the source stops")
    wait_until(lambda: follower.rpc("getconnectioncount") == 0, 60, "the follower seeing the source go")
    source.start()
    wait_until(lambda: source.rpc("getblockcount") > FIXTURE_TIP_HEIGHT, 240, "a block staked by the source")
    tip = source.rpc("getbestblockhash")
    wait_until(lambda: follower.rpc("getbestblockhash") == tip or follower.rpc("getblockcount") >
               FIXTURE_TIP_HEIGHT + 1, 240, "the staked block at the follower")
    check(follower.rpc("getblockcount") > FIXTURE_TIP_HEIGHT, "the follower took the staked block")

    check_equal(follower.stop(), 0, "the follower stops")
    check_equal(source.stop(), 0, "the source stops again")


if __name__ == "__main__":
    Scenario.main(run)
