#!/usr/bin/env python3
"""Malformed framing from scripted peers against a real node on 127.0.0.1,
while another peer is served:

- one message of 4.9 MB made of nested headers, each claiming the rest of
  the buffer with a wrong checksum (rescanning each failed payload would
  cost hashing quadratic in its size): its peer is disconnected, the
  message thread spends well under a second on it, and the other peer's
  "ping" is answered meanwhile;
- bare headers with wrong checksums: their peer is disconnected after a
  few, with a few log lines;
- a megabyte of headers with a bad command: the peer stays and is served,
  and the log grows by a few lines, not one line a header."""

import os
import threading

from framework import Scenario, check, check_equal
from p2p import MESSAGE_START, ScriptedPeer, header

NESTED_BYTES = 4_900_008  # a multiple of the header's 24 bytes
LONG = 120


def nested_headers(total):
    """Headers back to back, each claiming every byte behind it."""
    return b"".join(header("ping", total - 24 * (i + 1), b"\xde\xad\xbe\xef") for i in range(total // 24))


def thread_cpu_seconds(node):
    """The CPU seconds each thread of the node has used, by thread id."""
    task_dir = "/proc/%d/task" % node.process.pid
    seconds = {}
    for task in os.listdir(task_dir):
        try:
            with open(os.path.join(task_dir, task, "stat")) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except FileNotFoundError:
            continue  # a thread that ended
        seconds[task] = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    return seconds


def busiest_thread_since(node, before):
    """The most CPU seconds one thread used since the sample."""
    return max(cpu - before.get(task, 0) for task, cpu in thread_cpu_seconds(node).items())


def run(scenario):
    node = scenario.add_node(["-listen"])
    node.start()
    honest = ScriptedPeer(node.port, timeout=LONG)
    honest.handshake()

    # The nested headers: sent from a thread of their own, since the node
    # reads them while the honest peer is served.
    hostile = ScriptedPeer(node.port, timeout=LONG)
    hostile.handshake()
    hostile.sync()
    cpu_before = thread_cpu_seconds(node)
    log_before = node.log_size()
    sender = threading.Thread(target=hostile.send_bytes, args=(nested_headers(NESTED_BYTES),))
    sender.start()
    sender.join(LONG)
    check(not sender.is_alive(), "the nested headers sent")
    # Once the node is at them, the other peer is still answered.
    node.wait_for_log("ProcessMessages(ping, %d bytes) : CHECKSUM ERROR" % (NESTED_BYTES - 24), timeout=LONG)
    honest.sync(timeout=30)
    check(hostile.closed_by_node(LONG), "the peer of the nested headers disconnected")
    honest.sync(timeout=30)
    # The message thread would be the busiest by far.
    cpu = busiest_thread_since(node, cpu_before)
    check(cpu < 1.0, "a thread of the node spent %.2f s on the nested headers" % cpu)
    log = node.log_text()
    check_equal(log.count("CHECKSUM ERROR"), 3, "checksum lines")
    check("after 3 checksum errors" in log, "the disconnect logged")
    check(node.log_size() - log_before < 4096, "the log grew by %d bytes" % (node.log_size() - log_before))

    # Bare headers with wrong checksums.
    bare = ScriptedPeer(node.port, timeout=LONG)
    bare.handshake()
    log_before = node.log_size()
    try:
        bare.send_bytes(header("getaddr", 0, b"\xde\xad\xbe\xef") * 40_000)
    except OSError:
        pass  # closed while sending
    check(bare.closed_by_node(LONG), "the peer of the bare headers disconnected")
    honest.sync(timeout=30)
    check(node.log_size() - log_before < 2048, "the log grew by %d bytes" % (node.log_size() - log_before))

    # Headers with a bad command: dropped, bounded lines, the peer served.
    bad_command = MESSAGE_START + b"ver\x07ion".ljust(12, b"\0") + b"\0" * 8
    noisy = ScriptedPeer(node.port, timeout=LONG)
    noisy.handshake()
    log_before = node.log_size()
    noisy.send_bytes(bad_command * ((1 << 20) // 24))
    noisy.sync()
    grown = node.log_size() - log_before
    check(grown < 4096, "the log grew by %d bytes for a megabyte of bad headers" % grown)
    honest.sync(timeout=30)

    for peer in (honest, noisy):
        peer.close()
    check_equal(node.stop(), 0, "the node stops")


if __name__ == "__main__":
    Scenario.main(run)
