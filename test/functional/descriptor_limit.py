#!/usr/bin/env python3
"""A "-maxconnections" above what the descriptor limit allows: the node
raises its soft limit to the hard one, caps the connections to what that
leaves after its reserve and logs the cap; a crowd of inbound connections
then takes no descriptor the node needs, and RPC goes on answering."""

import os
import socket
import stat

from framework import Scenario, check, check_equal, wait_until

SOFT, HARD = 300, 400
RESERVE = 256


def run(scenario):
    node = scenario.add_node(["-listen=1", "-maxconnections=100000"])
    wrapper = scenario.path("limited-quorvellad")
    with open(wrapper, "w") as f:
        f.write('#!/bin/sh\nexec prlimit --nofile=%d:%d %s "$@"\n' % (SOFT, HARD, scenario.program))
    os.chmod(wrapper, stat.S_IRWXU)
    node.program = wrapper
    node.start()
    check("Using at most %d connections: the file descriptor limit %d leaves no more\n" % (HARD - RESERVE, HARD)
          in node.log_text(), "the cap logged")

    crowd = []
    try:
        for _ in range(HARD):
            s = socket.create_connection(("127.0.0.1", node.port), timeout=5)
            crowd.append(s)
        wait_until(lambda: node.rpc("getconnectioncount") > 0, 30, "inbound peers")
        # The inbound slots are the cap less the 16 outbound ones.
        check(node.rpc("getconnectioncount") <= HARD - RESERVE - 16, "the inbound peers within the cap")
        check_equal(node.rpc("getblockcount"), 0, "RPC answers while the crowd waits")
        check("accept failed: 24" not in node.log_text(), "no accept ran out of descriptors")
    finally:
        for s in crowd:
            s.close()
    check_equal(node.stop(), 0, "stop")


if __name__ == "__main__":
    Scenario.main(run)
