#!/usr/bin/env python3
"""Which hosts the RPC server answers, seen from other hosts: a node in a
network namespace of its own and clients in a second one, joined by a
virtual cable that exists only while the test runs (nothing of it reaches
the machine's own network). Without "-rpcallowip" the server listens on
loopback only; with it, a client whose address matches a pattern is served
and any other gets 403, and the log warns that passwords cross in clear."""

import os
import subprocess
import sys

from framework import Scenario, check, check_equal, wait_until

SERVER_ADDRESS = "10.231.0.1"
ALLOWED_CLIENT = "10.231.0.2"
REFUSED_CLIENT = "10.231.0.3"


def ip(*args):
    subprocess.run(["ip"] + list(args), check=True, capture_output=True, timeout=30)


class Namespaces:
    """Two namespaces, "server" and "clients", joined by a veth pair."""

    def __init__(self):
        tag = "qv-rpc-%d" % os.getpid()
        self.server = tag + "-s"
        self.clients = tag + "-c"
        self.made = []

    def make(self):
        for name in (self.server, self.clients):
            ip("netns", "add", name)
            self.made.append(name)
        ip("-n", self.server, "link", "add", "qv0", "type", "veth", "peer", "name", "qv1", "netns", self.clients)
        ip("-n", self.server, "addr", "add", SERVER_ADDRESS + "/24", "dev", "qv0")
        ip("-n", self.clients, "addr", "add", ALLOWED_CLIENT + "/24", "dev", "qv1")
        ip("-n", self.clients, "addr", "add", REFUSED_CLIENT + "/24", "dev", "qv1")
        for name, device in ((self.server, "qv0"), (self.clients, "qv1")):
            ip("-n", name, "link", "set", "lo", "up")
            ip("-n", name, "link", "set", device, "up")

    def remove(self):
        for name in self.made:
            subprocess.run(["ip", "netns", "del", name], capture_output=True, timeout=30)


def curl(node, namespace, host, source=None):
    """help through curl inside the namespace: (curl's exit code, HTTP status)."""
    args = ["ip", "netns", "exec", namespace, "curl", "-s", "--max-time", "30", "-o", "/dev/null",
            "-w", "%{http_code}", "--user", "%s:%s" % (node.rpc_user, node.rpc_password),
            "--data-binary", '{"method":"help","params":["stop"],"id":1}']
    if source:
        args += ["--interface", source]
    result = subprocess.run(args + ["http://%s:%d/" % (host, node.rpc_port)], capture_output=True, text=True,
                            timeout=60)
    return result.returncode, result.stdout


def start_in(namespaces, node, extra_args):
    node.start(extra_args, wait=False)
    node.wait_for_log("Done loading\n", timeout=120)
    wait_until(lambda: curl(node, namespaces.server, "127.0.0.1") == (0, "200"), 60,
               "the RPC server in its namespace")


def run(scenario):
    namespaces = Namespaces()
    try:
        namespaces.make()
    except (OSError, subprocess.CalledProcessError) as e:
        namespaces.remove()
        print("rpc_allowip: skipped: network namespaces cannot be made here (%s)" % e, file=sys.stderr)
        return
    try:
        node = scenario.add_node()
        # The node runs inside the server namespace: the wrapper enters it and
        # becomes quorvellad, so signals reach the node itself.
        wrapper = scenario.path("in-namespace.sh")
        with open(wrapper, "w") as f:
            f.write('#!/bin/sh\nexec ip netns exec %s "%s" "$@"\n' % (namespaces.server, node.program))
        os.chmod(wrapper, 0o755)
        node.program = wrapper

        # Loopback only: nothing listens on the cable's address.
        start_in(namespaces, node, [])
        check_equal(curl(node, namespaces.clients, SERVER_ADDRESS), (7, "000"), "connection from another host")
        check("admits other hosts" not in node.log_text(), "no warning without -rpcallowip")
        check_equal(node.stop(), 0, "exit code")

        start_in(namespaces, node, ["-rpcallowip=10.231.0.2"])
        check_equal(curl(node, namespaces.clients, SERVER_ADDRESS, ALLOWED_CLIENT), (0, "200"), "an allowed host")
        check_equal(curl(node, namespaces.clients, SERVER_ADDRESS, REFUSED_CLIENT), (0, "403"), "a refused host")
        check_equal(curl(node, namespaces.server, "127.0.0.1"), (0, "200"), "loopback stays allowed")
        check("Warning: \"-rpcallowip\" admits other hosts without \"-rpcssl\"" in node.log_text(),
              "the warning about passwords in clear")
        check_equal(node.stop(), 0, "exit code")
    finally:
        namespaces.remove()


if __name__ == "__main__":
    Scenario.main(run)
