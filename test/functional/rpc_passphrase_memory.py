#!/usr/bin/env python3
"""Wallet passphrases do not stay in the node's memory after the commands
that carry them: walletpassphrase and walletpassphrasechange, each after a
successful reply and after an error reply. The node's writable memory is
read through /proc/<pid>/maps and /proc/<pid>/mem (which needs root, or the
permission to trace the node)."""

import os
import secrets
import time

from framework import RpcError, Scenario, check, check_equal


def readable_regions(pid):
    with open("/proc/%d/maps" % pid) as maps:
        for line in maps:
            fields = line.split()
            start, end = (int(part, 16) for part in fields[0].split("-"))
            perms = fields[1]
            path = fields[5] if len(fields) > 5 else ""
            # Writable memory: heap, stacks, anonymous mappings and the
            # programs' data.
            if perms.startswith("rw") and not path.startswith("[vvar"):
                yield start, end


# Larger writable mappings are the sanitizers' shadow memory, reserved and
# mostly never touched; the node's own memory lies in smaller ones.
LARGEST_REGION = 4 << 30
CHUNK = 64 << 20


def copies_in_memory(pid, secret):
    """How many times the text occurs in the process's writable memory."""
    count = 0
    with open("/proc/%d/mem" % pid, "rb", buffering=0) as mem:
        for start, end in readable_regions(pid):
            if end - start > LARGEST_REGION:
                continue
            # In chunks that overlap by the text's length less one.
            position = start
            while position < end:
                size = min(CHUNK + len(secret) - 1, end - position)
                try:
                    mem.seek(position)
                    data = mem.read(size)
                except (OSError, OverflowError, ValueError):
                    break
                count += data.count(secret)
                position += CHUNK
    return count


def run(scenario):
    if os.geteuid() != 0:
        print("rpc_passphrase_memory: skipped, reading another process's memory needs root")
        return
    node = scenario.add_node()
    node.start()
    first = "first-" + secrets.token_hex(16)
    check_equal(node.rpc("encryptwallet", first).startswith("wallet encrypted"), True, "encryptwallet")
    check_equal(node.wait_for_exit(), 0, "the node stops after encryptwallet")
    node.start()
    pid = node.process.pid
    # The scan finds what the node keeps: the RPC password of its options.
    check(copies_in_memory(pid, node.rpc_password.encode()) > 0, "the scan finds the RPC password")

    second = "second-" + secrets.token_hex(16)
    wrong = "wrong-" + secrets.token_hex(16)
    cases = [
        ("walletpassphrase, refused", ["walletpassphrase", wrong, 60], -14),
        ("walletpassphrase", ["walletpassphrase", first, 60], None),
        ("walletpassphrasechange, refused", ["walletpassphrasechange", wrong, second], -14),
        ("walletpassphrasechange", ["walletpassphrasechange", first, second], None),
    ]
    for name, call, error_code in cases:
        try:
            node.rpc(*call)
            check(error_code is None, "%s succeeded" % name)
        except RpcError as error:
            check_equal(error.error["code"], error_code, name)
        time.sleep(0.5)  # the connection thread has ended
        for text in [t for t in call[1:] if isinstance(t, str)]:
            check_equal(copies_in_memory(pid, text.encode()), 0, "copies of %r after %s" % (text[:6], name))
    check_equal(node.stop(), 0, "stop")


if __name__ == "__main__":
    Scenario.main(run)
