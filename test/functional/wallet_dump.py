#!/usr/bin/env python3
"""A wallet's keys through a dump file on a real node: dumpwallet writes an
owner-only file with every key and its label escaped, refuses a symbolic
link at the name, and importwallet reads the file (edited: a date alone,
a time that matches no form) into a fresh wallet of the same node, which
then finds the same coins and labels."""

import os
import stat

from framework import FIXTURE_TIP_HEIGHT, Scenario, check, check_equal


def key_lines(path):
    """The key lines of a dump file by address: (secret, time, kind)."""
    lines = {}
    with open(path) as dump:
        for line in dump.read().split("\n"):
            if line and not line.startswith("#"):
                fields, _, address = line.partition(" # addr=")
                secret, time_text, kind = fields.split(" ")
                lines[address] = (secret, time_text, kind)
    return lines


def run(scenario):
    node = scenario.add_fixture_node()
    balance = node.rpc("getbalance")
    check(balance > 0, "the fixture wallet holds coins")
    labelled = node.rpc("getnewaddress", "two words, 50%")

    dump_path = os.path.join(scenario.work_dir, "dump.txt")
    check_equal(node.rpc("dumpwallet", dump_path), None, "dumpwallet")
    check_equal(stat.S_IMODE(os.stat(dump_path).st_mode), 0o600, "the dump file's mode")
    with open(dump_path) as dump:
        text = dump.read()
    lines = text.split("\n")
    check(lines[0].startswith("# Wallet dump created by Quorvella "), lines[0])
    check_equal(lines[2], "# * Best block at time of backup was %d (%s),"
                % (FIXTURE_TIP_HEIGHT, node.rpc("getbestblockhash")), "the best block line")
    check(text.endswith("\n\n# End of dump\n"), "the end of the dump")
    keys = key_lines(dump_path)
    check_equal(keys[labelled][2], "label=two%20words,%2050%25", "the escaped label")
    check_equal(node.rpc("dumpprivkey", labelled), keys[labelled][0], "dumpprivkey of the labelled address")

    # A link at the name is not followed.
    target = os.path.join(scenario.work_dir, "target.txt")
    with open(target, "w") as other:
        other.write("untouched\n")
    link = os.path.join(scenario.work_dir, "link.txt")
    os.symlink(target, link)
    check_equal(node.rpc_error("dumpwallet", link), {"code": -8, "message": "Cannot open wallet dump file"},
                "a link at the name")
    with open(target) as other:
        check_equal(other.read(), "untouched\n", "the link's target")
    check_equal(node.stop(), 0, "exit code")

    # The coins' keys with a date alone, before the chain began; the new
    # key with a time that matches no form.
    edited = os.path.join(scenario.work_dir, "edited.txt")
    with open(edited, "w") as out:
        for line in lines[:-1]:
            fields = line.split(" ")
            if line and not line.startswith("#"):
                fields[1] = "someday" if line.endswith(" # addr=" + labelled) else "2016-08-01"
            out.write(" ".join(fields) + "\n")
    node.start(["-wallet=fresh.dat"])
    check_equal(node.rpc("getbalance"), 0, "the fresh wallet's balance")
    check_equal(node.rpc("importwallet", edited), None, "importwallet")
    check_equal(node.rpc("getbalance"), balance, "the balance after the import")
    check_equal(node.rpc("validateaddress", labelled).get("account"), "two words, 50%", "the label")
    for address, (secret, _, _) in keys.items():
        check_equal(node.rpc("dumpprivkey", address), secret, "the key of %s" % address)
    check_equal(node.stop(), 0, "exit code")


if __name__ == "__main__":
    Scenario.main(run)
