#!/usr/bin/env python3
"""Thirty nodes, each in a network namespace of its own, linked by veth
pairs to one bridge in a namespace of the scenario's. The first holds the
fixture chain; each other node connects to one or two nodes before it (a
binary tree of five levels with cross links to earlier levels). The levels
start one after the other, each once the one before holds the chain, so
that the chain crosses four hops of nodes that got it from the network;
every node must reach the fixture's tip. The scenario makes the namespaces
and links and removes them at its end; nothing in them reaches beyond them.
Where namespaces cannot be made (no privilege), it is skipped."""

import os
import subprocess
import sys
import time

from framework import FIXTURE_TIP_HASH, FIXTURE_TIP_HEIGHT, Scenario, TestFailure, check, wait_until

NODES = 30
# The benchmarking range (RFC 2544): no host outside the namespaces has one.
SUBNET = "198.18.0.%d"
PREFIX = "qvsync%d" % os.getpid()
SKIPPED = 77


def ip(*args):
    result = subprocess.run(["ip"] + list(args), capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        raise TestFailure("ip %s: %s" % (" ".join(args), result.stderr.strip()))


def namespace_unavailable():
    """Why no network namespace can be made here, or None."""
    probe = PREFIX + "probe"
    try:
        result = subprocess.run(["ip", "netns", "add", probe], capture_output=True, text=True, timeout=30)
    except OSError as e:
        return str(e)
    if result.returncode != 0:
        return result.stderr.strip()
    subprocess.run(["ip", "netns", "del", probe], capture_output=True, timeout=30)
    return None


class Network:
    """The hub's bridge and one namespace per node, 198.18.0.<n + 1>/24."""

    def __init__(self):
        self.hub = PREFIX + "hub"
        self.namespaces = []

    def make(self, count):
        ip("netns", "add", self.hub)
        self.namespaces.append(self.hub)
        ip("-n", self.hub, "link", "add", "br0", "type", "bridge")
        ip("-n", self.hub, "link", "set", "br0", "up")
        for n in range(count):
            name = "%sn%d" % (PREFIX, n)
            ip("netns", "add", name)
            self.namespaces.append(name)
            ip("-n", name, "link", "set", "lo", "up")
            ip("-n", self.hub, "link", "add", "v%d" % n, "type", "veth", "peer", "name", "eth0", "netns", name)
            ip("-n", self.hub, "link", "set", "v%d" % n, "master", "br0", "up")
            ip("-n", name, "addr", "add", SUBNET % (n + 1) + "/24", "dev", "eth0")
            ip("-n", name, "link", "set", "eth0", "up")

    def node_namespace(self, n):
        return "%sn%d" % (PREFIX, n)

    def remove(self):
        for name in reversed(self.namespaces):
            subprocess.run(["ip", "netns", "del", name], capture_output=True, timeout=30)
        self.namespaces = []


def targets(n):
    """The nodes node n connects to: its parent in a binary tree and the one
    of a tree of three (an earlier level's)."""
    return sorted({(n - 1) // 2, (n - 1) // 3})


def levels(count):
    """The nodes of each level of the binary tree: [0], [1, 2], [3..6], ..."""
    result, first = [], 0
    while first < count:
        result.append(list(range(first, min(count, 2 * first + 1))))
        first = 2 * first + 1
    return result


def run(scenario):
    network = Network()
    try:
        network.make(NODES)
        ports = [None] * NODES
        nodes = []
        for n in range(NODES):
            args = ["-listen", "-staking=0", "-server=0"]
            if n == 0:
                node = scenario.add_fixture_node(args, wallet=False, start=False)
            else:
                node = scenario.add_node(args, connect=["%s:%d" % (SUBNET % (t + 1), ports[t]) for t in targets(n)])
            ports[n] = node.port
            node.extra_args.append("-bind=%s:%d" % (SUBNET % (n + 1), node.port))
            node.launcher = ["ip", "netns", "exec", network.node_namespace(n)]
            nodes.append(node)

        nodes[0].start()
        tip_line = "  height=%d  " % FIXTURE_TIP_HEIGHT
        check(tip_line in nodes[0].log_text(), "the first node imported the fixture chain")
        started = time.monotonic()
        for level in levels(NODES)[1:]:
            for n in level:
                nodes[n].start(wait=False)
            for n in level:
                nodes[n].wait_for_start()
            wait_until(lambda: all(tip_line in nodes[n].log_text() for n in level), 120,
                       "the fixture's tip on nodes %s" % level)
        print("%d nodes synced the fixture chain in %.1f s" % (NODES - 1, time.monotonic() - started))
        for node in nodes:
            lines = [line for line in node.log_text().splitlines() if tip_line in line]
            check(lines and FIXTURE_TIP_HASH[:20] in lines[-1], "%s's tip is the fixture's: %s" % (node.name, lines))

        for node in nodes:
            node.process.terminate()
        for node in nodes:
            check(node.wait_for_exit(60) == 0, "%s stops cleanly" % node.name)
    finally:
        for node in scenario.nodes:
            if node.is_running():
                node.process.kill()
                node.process.wait()
                node.process = None
        network.remove()


if __name__ == "__main__":
    reason = namespace_unavailable()
    if reason is not None:
        print("network namespaces cannot be made here (%s): skipped" % reason)
        sys.exit(SKIPPED)
    Scenario.main(run)
