#!/usr/bin/env python3
"""A node's stored state: a new data directory gets its files, a restart
loads the same chain and wallet, "-loadblock" and "bootstrap.dat" import the
fixture chain, and the diagnostic options print and end the start-up after
stopping in order."""

import os
import shutil

from framework import FIXTURE_CHAIN, FIXTURE_TIP_HASH, Scenario, check, check_equal


def best_block_line(node):
    """The block index load's line naming the best block, of the last run."""
    lines = [l for l in node.log_text().splitlines() if l.startswith("LoadBlockIndex(): hashBestChain=")]
    check(lines, "the block index load names its best block")
    return lines[-1]


def stopped_in_order(log):
    """The log of a run that flushed, stopped and closed the databases."""
    return "Flush(false)\n" in log and "StopNode()\n" in log and "Flush(true)\n" in log


def run(scenario):
    node = scenario.add_node()
    node.start()
    first = node.log_text()
    check("Invalid or missing peers.dat; recreating\n" in first, "no peers file yet")
    for name in ("wallet.dat", "txleveldb", ".lock", "blk0001.dat", "database", "debug.log"):
        check(os.path.exists(os.path.join(node.network_dir, name)), name + " in a new data directory")
    check("Performing wallet upgrade to 60000\n" in first, "a new wallet gets the latest format")
    check("mapAddressBook.size() = 1\n" in first, "the new default key's address book entry")
    check("nBestHeight = 0\n" in first, "the genesis block is the best block")
    check_equal(node.stop(), 0, "first stop")
    check(os.path.exists(os.path.join(node.network_dir, "peers.dat")), "the peers file written at the stop")

    # A restart loads the same chain and the same wallet (no first run).
    node.start()
    again = node.log_text()
    check("  height=0  " in best_block_line(node), "the genesis loaded as the best block")
    check("Performing wallet upgrade" not in again, "the stored wallet is loaded, not made anew")
    check("mapAddressBook.size() = 1\n" in again, "its address book")
    check("Loaded 0 addresses from peers.dat  " in again and "Invalid or missing peers.dat" not in again,
          "the peers file read")
    check_equal(node.stop(), 0, "second stop")

    # "-loadblock": the fixture chain, a missing file skipped; the run ends with 0.
    code, _, _ = node.run(["-loadblock=" + scenario.path("missing.dat"), "-loadblock=" + FIXTURE_CHAIN])
    check_equal(code, 0, "-loadblock exit code")
    imported = node.log_text()
    check("Loaded 2999 blocks from external file" in imported, "the fixture chain imported")
    check(stopped_in_order(imported), "the import run stopped in order")
    node.start()
    check(best_block_line(node).startswith("LoadBlockIndex(): hashBestChain=%s  height=2999" % FIXTURE_TIP_HASH[:20]),
          "the fixture's tip after the import")
    check_equal(node.rpc("getblockcount"), 2999, "the imported chain served: its height")
    check_equal(node.rpc("getbestblockhash"), FIXTURE_TIP_HASH, "the imported chain served: its tip")
    check_equal(node.stop(), 0, "stop after the import")

    # "bootstrap.dat" is imported at the start-up and moved aside.
    other = scenario.add_node()
    os.makedirs(other.network_dir)
    shutil.copy(FIXTURE_CHAIN, os.path.join(other.network_dir, "bootstrap.dat"))
    with open(os.path.join(other.network_dir, "bootstrap.dat.old"), "w") as old:
        old.write("an older one")
    other.start()
    check("Loaded 2999 blocks from external file" in other.log_text(), "bootstrap.dat imported")
    check("nBestHeight = 2999\n" in other.log_text(), "its tip")
    check(not os.path.exists(os.path.join(other.network_dir, "bootstrap.dat")), "bootstrap.dat moved")
    check_equal(os.path.getsize(os.path.join(other.network_dir, "bootstrap.dat.old")),
                os.path.getsize(FIXTURE_CHAIN), "bootstrap.dat.old replaced")
    check_equal(other.stop(), 0, "stop after the bootstrap import")

    # The diagnostic options print to the log, stop in order and end with 1.
    diversions = [
        (["-printblock=" + FIXTURE_TIP_HASH], lambda log: log.count("CBlock(hash=") == 1),
        (["-printblock=zzz"], lambda log: "No blocks matching zzz were found\n" in log),
        (["-printblock="], lambda log: log.count("CBlock(hash=") == 3000),
        (["-printblocktree"], lambda log: "Loading wallet" not in log),
        (["-loadblockindextest"], lambda log: "Loading block index" not in log),
    ]
    for args, printed in diversions:
        code, _, _ = node.run(args)
        log = node.log_text(since_start=False)[-20000000:]
        run_log = log[log.rfind("Quorvella version"):]
        check_equal(code, 1, " ".join(args))
        check(printed(run_log), "%s printed" % args)
        check("Loading wallet" not in run_log, "%s ends before the wallet" % args)
        check(stopped_in_order(run_log), "%s stopped in order" % args)

    # "-zerotest" only writes its markers, and the node runs.
    node.start(["-zerotest"])
    check("\n=== RuveDize tests start ===\n=== RuveDize tests end ===\n\n" in node.log_text(), "-zerotest")
    check_equal(node.stop(), 0, "stop after -zerotest")


if __name__ == "__main__":
    Scenario.main(run)
