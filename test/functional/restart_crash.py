#!/usr/bin/env python3
"""Restarts and crashes of a pair of nodes on 127.0.0.1: the source holds the
fixture chain and its key, the follower syncs from it.

Stopped and started, each node keeps its tip, its balance, the payment in its
wallet and the addresses of "peers.dat" (a scripted peer gives the source
ten addresses). A third node killed with SIGKILL at random heights of its sync restarts
at least at the height it had committed and catches up. The payer killed
right after the payment was made, and the payee right after its wallet took
it, keep the transaction and the balance, and the payment reaches the other
node (crashes.py: the seed)."""

import decimal
import os
import re

from crashes import heights_committed, logged_size, seeded_random
from framework import FIXTURE_TIP_HASH, FIXTURE_TIP_HEIGHT, RpcError, Scenario, check, check_equal, \
    wait_until
from p2p import ScriptedPeer, addr_payload

# Documentation addresses: routable, so the address table keeps them, and
# never dialled, since every node connects only where "-connect" says.
STORED_ADDRESSES = ["203.0.113.%d" % n for n in range(1, 11)]
# Seconds to wait for a sync, a connection or a relay: generous, since a
# sanitizer build on a loaded machine is many times slower.
LONG = 300


def wallet_state(node, txid):
    """What a restart must keep of a node: its tip, its balance and the
    payment as its wallet lists it."""
    payment = node.rpc("gettransaction", txid)
    return (node.rpc("getbestblockhash"), node.rpc("getblockcount"), node.rpc("getbalance"),
            payment["amount"], payment.get("fee"), payment["confirmations"])


def flushed_addresses(node):
    counts = re.findall(r"^Flushed (\d+) addresses to peers.dat ", node.log_text(), re.M)
    check(counts, "%s wrote peers.dat at its stop" % node.name)
    return int(counts[-1])


def loaded_addresses(node):
    counts = re.findall(r"^Loaded (\d+) addresses from peers.dat ", node.log_text(), re.M)
    check(counts, "%s read peers.dat at its start" % node.name)
    return int(counts[-1])


def has_transaction(node, txid):
    try:
        node.rpc("gettransaction", txid)
        return True
    except RpcError:
        return False


def connected(*nodes):
    """Whether each node has a peer whose handshake is done."""
    return all(any(peer["version"] > 0 for peer in node.rpc("getpeerinfo")) for node in nodes)


def restart_keeps_state(node, txid, others):
    """Stops the node and starts it again: the same state, "peers.dat" read
    with every address written, and its peers connected again."""
    before = wallet_state(node, txid)
    check_equal(node.stop(), 0, "%s stops" % node.name)
    written = flushed_addresses(node)
    check(os.path.exists(os.path.join(node.network_dir, "peers.dat")), "%s's peers.dat" % node.name)
    node.start()
    check_equal(wallet_state(node, txid), before, "%s after its restart" % node.name)
    check_equal(loaded_addresses(node), written, "the addresses %s read back" % node.name)
    wait_until(lambda: connected(node, *others), LONG, "%s connected again" % node.name)
    return written


def run(scenario):
    rng = seeded_random()
    # An external address makes IPv4 reachable: the table keeps IPv4 addresses.
    source = scenario.add_fixture_node(["-listen", "-staking=0", "-externalip=203.0.113.254"])
    to_source = ["127.0.0.1:%d" % source.port]
    follower = scenario.add_node(["-staking=0"], connect=to_source)

    follower.start()
    wait_until(lambda: follower.rpc("getbestblockhash") == FIXTURE_TIP_HASH, LONG, "the follower's sync")
    peer = ScriptedPeer(source.port, timeout=LONG)
    peer.handshake()
    peer.send("addr", addr_payload(STORED_ADDRESSES))
    peer.sync()
    peer.close()

    # A payment, unconfirmed on both; then each node stopped and started.
    paid = source.rpc("sendtoaddress", follower.rpc("getnewaddress"), 10)
    wait_until(lambda: has_transaction(follower, paid), LONG, "the payment in the follower's wallet")
    check_equal(follower.rpc("gettransaction", paid)["amount"], 10, "the follower's receipt")
    restart_keeps_state(follower, paid, [source])
    check_equal(restart_keeps_state(source, paid, [follower]), len(STORED_ADDRESSES),
                "the source keeps the scripted peer's addresses")

    # SIGKILL at random heights of a sync: every restart starts at least at
    # the height committed before the kill, and the last one catches up.
    syncer = scenario.add_node(["-staking=0"], connect=to_source)
    syncer.start()
    for kill_height in (rng.randrange(100, 1400), rng.randrange(1600, FIXTURE_TIP_HEIGHT - 100)):
        wait_until(lambda: max(heights_committed(syncer.log_text()), default=0) >= kill_height, LONG,
                   "the syncer at height %d" % kill_height)
        check_equal(syncer.kill(), -9, "the syncer killed at height %d or above" % kill_height)
        committed = max(heights_committed(syncer.log_text()))
        syncer.start()
        height = logged_size(syncer.log_text(), "nBestHeight")
        check(height >= committed, "the syncer restarted at %d, %d committed" % (height, committed))
    wait_until(lambda: syncer.rpc("getbestblockhash") == FIXTURE_TIP_HASH, LONG, "the syncer catching up")
    check_equal(syncer.stop(), 0, "the synced node stops")

    # The payer killed right after its payment, while the payee is down (so
    # it never heard of the payment): the wallet keeps the transaction and
    # its balance, and a resend delivers it.
    address = follower.rpc("getnewaddress")
    check_equal(follower.stop(), 0, "the payee stops")
    balance = source.rpc("getbalance")
    second = source.rpc("sendtoaddress", address, 2.5)
    sent = source.rpc("gettransaction", second)
    check_equal(source.kill(), -9, "the payer killed")
    source.start()
    check_equal(source.rpc("gettransaction", second)["amount"], sent["amount"], "the payment after the crash")
    check_equal(source.rpc("getbalance"), balance + sent["amount"] + sent["fee"], "the payer's balance to the unit")
    follower.start()
    wait_until(lambda: connected(source, follower), LONG, "the pair connected again")
    source.rpc("resendtx")
    wait_until(lambda: second in follower.rpc("getrawmempool"), LONG, "the payment in the follower's pool")

    # The payee killed as soon as its wallet took the payment: it keeps it.
    wait_until(lambda: has_transaction(follower, second), LONG, "the payment in the follower's wallet")
    received = follower.rpc("gettransaction", second)
    check_equal(received["amount"], decimal.Decimal("2.5"), "the follower's receipt")
    check_equal(follower.kill(), -9, "the payee killed")
    follower.start()
    check_equal(follower.rpc("gettransaction", second), received, "the receipt after the crash")
    check_equal(follower.rpc("getbestblockhash"), FIXTURE_TIP_HASH, "the payee's tip after the crash")
    wait_until(lambda: connected(follower), LONG, "the payee connected again")

    check_equal(follower.stop(), 0, "the follower stops")
    check_equal(source.stop(), 0, "the source stops")


if __name__ == "__main__":
    Scenario.main(run)
