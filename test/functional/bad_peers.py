#!/usr/bin/env python3
"""Bad peers: scripted peers send a real node (the source, holding the
fixture chain) the abuse of the peer protocol while an honest node syncs
from it.

Handshakes out of the rules: a "version" cut short and an obsolete one are
disconnected, one carrying the node's own nonce is taken for a connection
to itself, 209 and 10300 (kept as 300) are accepted, a sub-version of
100,000 bytes is kept at 256. On one connection, each abuse costs its
points or none, and the node answers a "ping" after each: messages before
the "version" or a second one, oversized "addr", "inv" and "getdata", an
item of an unknown type, an alert with a bad signature, garbage, bad
headers and checksums, a payload shorter than its fields; none of it
becomes the node's status warning. A locator of 50,000 hashes is answered,
and one block asked for 50,000 times is served whole before the next
message.

In a network namespace of the scenario's own the peer connects from a host
address of the test's and is banned when its points reach 100: the node
closes the connection, refuses the next ones from that host, serves another
host, and the honest node syncs to the end with no points. A node whose
configuration file sets "banscore=20" bans at 20 points. Where no
namespace can be made the peer connects from 127.0.0.1, which is never
scored: the node only logs the points it would give, and the ban is skipped
with a line saying so."""

import os
import re
import struct

import privatenet
from framework import FIXTURE_TIP_HASH, Scenario, check, check_equal, node_time, wait_until
from p2p import INV_BLOCK, INV_TX, MESSAGE_START, SUBVERSION, ScriptedPeer, addr_payload, compact_size, frame, header, \
    inv_payload, inventory_of, locator_payload, var_bytes, version_payload

# The namespace's hosts: the node's own address, the abuser's, another one.
NODE_HOST, BAD_HOST, OTHER_HOST = "10.77.0.1", "10.77.0.2", "10.77.0.3"
BAN_SCORE = 100
# Seconds to wait for the node: generous, since a sanitizer build on a
# loaded machine is many times slower.
LONG = 300


def unknown_hashes(count, salt):
    return ["%056x%08x" % (salt, n) for n in range(count)]


def forged_alert():
    """An alert in the right form whose signature is not one."""
    now = node_time()
    content = (struct.pack("<iqqii", 1, now + 3600, now + 3600, 1, 0) + compact_size(0) +
               struct.pack("<ii", 0, 99999999) + compact_size(0) + struct.pack("<i", 1) +
               var_bytes(b"") + var_bytes(b"forged") + var_bytes(b""))
    return var_bytes(content) + var_bytes(b"\x30\x44" + b"\x01" * 68)


def abuse_cases():
    """(what, the bytes sent, the points it costs) on a peer past its
    handshake, in this order."""
    hosts = ["203.0.113.%d" % (n % 250 + 1) for n in range(1001)]
    return [
        ("a second version", frame("version", version_payload()), 1),
        ("addr of 1,000 entries", frame("addr", addr_payload(hosts[:1000])), 0),
        ("addr of 1,001 entries", frame("addr", addr_payload(hosts)), 20),
        ("inv of 50,000 items", frame("inv", inv_payload([(INV_TX, h) for h in unknown_hashes(50000, 1)])), 0),
        ("inv of 50,001 items", frame("inv", inv_payload([(INV_TX, h) for h in unknown_hashes(50001, 2)])), 20),
        ("getdata of 50,001 items", frame("getdata", inv_payload([(INV_TX, h) for h in unknown_hashes(50001, 3)])), 20),
        ("getdata of one item of an unknown type", frame("getdata", inv_payload([(3, unknown_hashes(1, 5)[0])])), 0),
        ("an alert with a bad signature", frame("alert", forged_alert()), 10),
        ("30 bytes without start bytes", b"\x55" * 30, 0),
        ("a header with an unprintable command", MESSAGE_START + b"ver\x07ion".ljust(12, b"\0") + b"\0" * 8, 0),
        ("a header announcing more than 32 MiB", header("inv", 0x2000001, b"\0" * 4), 0),
        ("a bad checksum", header("getaddr", 0, b"\xde\xad\xbe\xef"), 0),
        ("a payload shorter than its fields", frame("getblocks", b"\x01\x02\x03"), 0),
    ]


def points_of(source, peer, private):
    """The points the source gave the peer so far: its score, or on
    loopback the sum of the deltas it logged for it."""
    name = "%s:%d" % peer.sock.getsockname()
    if private:
        scores = [p["banscore"] for p in source.rpc("getpeerinfo") if p["addr"] == name]
        check_equal(len(scores), 1, "the source lists %s once" % name)
        return scores[0]
    deltas = re.findall(r"^Warning: Local node %s misbehaving \(delta: (\d+)\)!$" % re.escape(name),
                        source.log_text(), re.M)
    return sum(int(d) for d in deltas)


def peer_info(source, peer):
    name = "%s:%d" % peer.sock.getsockname()
    return [p for p in source.rpc("getpeerinfo") if p["addr"] == name]


def handshakes(source, host, node_host):
    """The handshakes out of the rules, each on a connection of its own."""
    # A "version" cut short inside the node's address: disconnected.
    cut = ScriptedPeer(source.port, node_host, host, LONG)
    cut.send("version", version_payload()[:40])
    check(cut.closed_by_node(), "a version cut short is disconnected")
    # Version 208 is disconnected, and what came behind it is not handled.
    obsolete = ScriptedPeer(source.port, node_host, host, LONG)
    name = "%s:%d" % obsolete.sock.getsockname()
    obsolete.send_bytes(frame("version", version_payload(version=208)) + frame("verack"))
    check(obsolete.closed_by_node(), "version 208 is disconnected")
    source.wait_for_log("partner %s using obsolete version 208; disconnecting\n" % name, LONG)
    check(not re.search(r"^(Misbehaving: |Warning: Local node )%s " % re.escape(name), source.log_text(), re.M),
          "the message behind an obsolete version is not handled")

    # The node's own nonce back: a connection to itself.
    first = ScriptedPeer(source.port, node_host, host, LONG)
    first.handshake()
    nonce, = struct.unpack_from("<Q", first.node_version, 72)
    mirror = ScriptedPeer(source.port, node_host, host, LONG)
    mirror.send("version", version_payload(nonce=nonce))
    check(mirror.closed_by_node(), "our own nonce is disconnected")
    source.wait_for_log("connected to self at %s:%d, disconnecting\n" % mirror.sock.getsockname(), LONG)
    first.close()

    old = []
    for announced, kept in ((209, 209), (10300, 300)):
        peer = ScriptedPeer(source.port, node_host, host, LONG)
        peer.send("version", version_payload(version=announced))
        peer.wait_for("verack")
        wait_until(lambda: [p["version"] for p in peer_info(source, peer)] == [kept], LONG,
                   "version %d kept as %d" % (announced, kept))
        old.append(peer)
    chatty = ScriptedPeer(source.port, node_host, host, LONG)
    chatty.handshake(subversion=b"/" + b"x" * 99999)
    chatty.sync()
    check_equal(peer_info(source, chatty)[0]["subver"], "/" + "x" * 255, "the sub-version kept at 256 bytes")
    for peer in old + [chatty]:
        peer.close()


def strict_ban(scenario, oversized):
    """A node whose configuration file sets "banscore=20" bans a peer at
    20 points: one oversized "addr"."""
    strict = scenario.add_node(["-staking=0", "-listen"])
    strict.extra_args.append("-bind=%s:%d" % (NODE_HOST, strict.port))
    with open(os.path.join(strict.datadir, "Quorvella.conf"), "w") as conf:
        conf.write("banscore=20\n")
    strict.start()
    peer = ScriptedPeer(strict.port, NODE_HOST, OTHER_HOST, LONG)
    peer.handshake()
    peer.sync()
    peer.send_bytes(oversized)
    check(peer.closed_by_node(), "the configuration file's ban score bans at 20 points")
    strict.wait_for_log("Misbehaving: %s:%d (0 -> 20) DISCONNECTING\n" % peer.sock.getsockname(), LONG)
    check_equal(strict.stop(), 0, "the strict node stops")


def run(scenario):
    try:
        privatenet.enter([NODE_HOST, BAD_HOST, OTHER_HOST])
        private = True
    except privatenet.Unavailable as e:
        print("bad_peers: no network namespace can be made here (%s): the peers connect from 127.0.0.1, "
              "which is never scored; the ban part is skipped" % e)
        private = False
    node_host = NODE_HOST if private else "127.0.0.1"
    bad_host = BAD_HOST if private else None

    source = scenario.add_fixture_node(["-listen", "-staking=0"], start=False)
    if private:
        source.extra_args.append("-bind=%s:%d" % (NODE_HOST, source.port))
    source.start()
    honest = scenario.add_node(["-staking=0"], connect=["%s:%d" % (node_host, source.port)])
    handshakes(source, bad_host, node_host)

    # The honest node syncs while the abuse goes on.
    honest.start()
    bad = ScriptedPeer(source.port, node_host, bad_host, LONG)
    bad.send("verack")
    bad.handshake()
    bad.sync()
    points = 1
    check_equal(points_of(source, bad, private), points, "a message before the version")
    for what, data, cost in abuse_cases():
        bad.send_bytes(data)
        bad.sync()
        points += cost
        check_equal(points_of(source, bad, private), points, what)

    # Nothing of it became the node's status warning.
    check("received getdata for: type=3 " in source.log_text(), "the unknown type logged as its number")
    check_equal(source.rpc("getinfo")["errors"], "", "the source's status warning")

    # A locator of 50,000 unknown hashes is answered from the genesis on.
    bad.send("getblocks", locator_payload(unknown_hashes(50000, 4)))
    announced = inventory_of(bad.wait_for("inv", lambda p: inventory_of(p)[:1] == [(INV_BLOCK, source.rpc(
        "getblockhash", 1))]))
    check_equal(len(announced), 500, "the blocks announced after the genesis")
    check_equal(announced[-1], (INV_BLOCK, source.rpc("getblockhash", 500)), "the last one announced")

    # One block asked for 50,000 times: every copy is served, over several
    # passes of the message loop, before the next message is handled.
    bad.send("getdata", inv_payload([(INV_BLOCK, FIXTURE_TIP_HASH)] * 50000))
    nonce = struct.pack("<Q", 77)
    bad.send("ping", nonce)
    served = 0
    while True:
        command, payload = bad.receive()
        if command == "pong" and payload == nonce:
            break
        if command == "block":
            served += 1
    check_equal(served, 50000, "copies of the block served")
    check_equal(points_of(source, bad, private), points, "points after the requests")

    # Two more oversized "addr" reach the ban score.
    oversized = frame("addr", addr_payload(["203.0.113.1"] * 1001))
    bad.send_bytes(oversized)
    bad.sync()
    check_equal(points_of(source, bad, private), points + 20, "below the ban score")
    bad.send_bytes(oversized)
    if private:
        check(points + 40 >= BAN_SCORE, "the abuse reaches the ban score")
        check(bad.closed_by_node(), "the banned peer is disconnected")
        source.wait_for_log("Misbehaving: %s:%d (%d -> %d) DISCONNECTING\n" % (
            bad.sock.getsockname() + (points + 20, points + 40)), LONG)
        again = ScriptedPeer(source.port, node_host, BAD_HOST, LONG)
        check(again.closed_by_node(), "a banned host's new connection is closed")
        source.wait_for_log("connection from %s:%d dropped (banned)\n" % again.sock.getsockname(), LONG)
        other = ScriptedPeer(source.port, node_host, OTHER_HOST, LONG)
        other.handshake()
        other.sync()
        other.close()
        strict_ban(scenario, oversized)
    else:
        bad.sync()   # never scored, so never banned
    bad.close()

    wait_until(lambda: honest.rpc("getbestblockhash") == FIXTURE_TIP_HASH, LONG, "the honest node's sync")
    check_equal(honest.rpc("getconnectioncount"), 1, "the honest node still connected")
    nodes = [p for p in source.rpc("getpeerinfo") if p["subver"] != SUBVERSION.decode()]
    check_equal([p["banscore"] for p in nodes], [0], "the honest node's points")
    check_equal(honest.stop(), 0, "the honest node stops")
    check_equal(source.stop(), 0, "the source stops")


if __name__ == "__main__":
    Scenario.main(run)
