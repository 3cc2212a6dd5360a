#!/usr/bin/env python3
"""A chain index that lost part or all of itself, or cannot be opened.

Removed, or with its log cut to half, the index is filled again from the
node's own block files before the node goes on: the node stands at the
fixture's tip with the fixture wallet's whole balance, and says what it did
in the log and the status warning. An index whose CURRENT file is damaged
ends the start-up with exit code 1 and a message that says what to do,
never with a runaway exception."""

import glob
import os
import shutil

from framework import FIXTURE_TIP_HASH, FIXTURE_TIP_HEIGHT, Scenario, check, check_equal

REINDEXED = "Warning: the block index held fewer blocks than the block files; they were indexed again."


def index_dir(node):
    return os.path.join(node.network_dir, "txleveldb")


def remove_index(node):
    shutil.rmtree(index_dir(node))


def halve_index_log(node):
    logs = glob.glob(os.path.join(index_dir(node), "*.log"))
    check(logs, "the index has a log file")
    for log in logs:
        os.truncate(log, os.path.getsize(log) // 2)


def run(scenario):
    node = scenario.add_fixture_node()
    balance = node.rpc("getbalance")
    check_equal(node.stop(), 0, "stop after the import")

    for what, damage in (("removed", remove_index), ("log cut to half", halve_index_log)):
        damage(node)
        node.start()
        check_equal(node.rpc("getblockcount"), FIXTURE_TIP_HEIGHT, "the height with the index %s" % what)
        check_equal(node.rpc("getbestblockhash"), FIXTURE_TIP_HASH, "the tip with the index %s" % what)
        check_equal(node.rpc("getbalance"), balance, "the balance with the index %s" % what)
        check(REINDEXED in node.log_text(), "the log says the index was filled again (%s)" % what)
        check_equal(node.rpc("getinfo")["errors"], REINDEXED, "the status warning (%s)" % what)
        check_equal(node.stop(), 0, "stop with the index %s" % what)

    # A healthy start after that says nothing of it.
    node.start()
    check(REINDEXED not in node.log_text(), "no re-index on a healthy index")
    check_equal(node.stop(), 0, "stop on a healthy index")

    with open(os.path.join(index_dir(node), "CURRENT"), "wb") as f:
        f.write(b"\x00garbage")
    code, out, err = node.run()
    check_equal(code, 1, "the exit code with a damaged CURRENT")
    check("Runaway exception" not in out + err + node.log_text(since_start=False), "no runaway exception")
    check("Error opening the block index" in err, "the start-up error names the index: %r" % err)
    check("Move the folder %s away" % index_dir(node) in err, "the start-up error says what to do: %r" % err)


if __name__ == "__main__":
    Scenario.main(run)
