#!/usr/bin/env python3
"""SIGKILL while a node with the fixture wallet imports the fixture chain
from bootstrap.dat: every block the killed run logged as its new best had
its payment to the wallet written before, so the wallet that Berkeley DB's
own tools recover from the killed node's files holds at least one
transaction record for each of those blocks, without any catch-up of ours.
The restarted node then finishes the import with all 2,999 (crashes.py:
the seed and the number of kills)."""

import os
import shutil
import subprocess

from crashes import RUNS, heights_committed, kill_after, logged_size, seeded_random
from framework import FIXTURE_TIP_HEIGHT, Scenario, check, check_equal


def recovered_tx_records(network_dir, scratch):
    """The "tx" records of the wallet file that db5.3_recover and db5.3_dump
    read from a copy of the wallet file and its logs."""
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    shutil.copy(os.path.join(network_dir, "wallet.dat"), scratch)
    shutil.copytree(os.path.join(network_dir, "database"), os.path.join(scratch, "database"))
    with open(os.path.join(scratch, "DB_CONFIG"), "w") as config:
        config.write("set_lg_dir database\n")
    subprocess.run(["db5.3_recover", "-h", scratch], check=True, timeout=60)
    dump = subprocess.run(["db5.3_dump", "-h", scratch, "-p", "-s", "main", "wallet.dat"], check=True,
                          capture_output=True, text=True, timeout=60).stdout.splitlines()
    records = dump[dump.index("HEADER=END") + 1:]
    keys = records[0::2]
    # A key is the serialized string "tx" (its length byte 2) and the id.
    return sum(1 for key in keys if key.startswith(" \\02tx"))


def run(scenario):
    rng = seeded_random()
    runs = min(RUNS, 6)
    for n in range(runs):
        node = scenario.add_fixture_node(start=False)
        node.start(wait=False)
        kill_after(node, "height=%d " % rng.randint(50, 2800), 0.5, rng)
        heights = heights_committed(node.log_text())
        check(heights, "run %d: the killed import logged its best blocks" % n)
        reported = max(heights)
        kept = recovered_tx_records(node.network_dir, scenario.path("recovered-%d" % n))
        check(kept >= reported,
              "run %d: %d transactions on file after the kill at height %d" % (n, kept, reported))
        node.start()
        check_equal(node.rpc("getblockcount"), FIXTURE_TIP_HEIGHT, "run %d: the import finished" % n)
        check_equal(logged_size(node.log_text(), "mapWallet.size()"), FIXTURE_TIP_HEIGHT,
                    "run %d: the wallet's transactions after the import" % n)
        check_equal(node.stop(), 0, "run %d: stop" % n)
        shutil.rmtree(node.datadir, ignore_errors=True)
    print("%d imports killed with their wallets kept" % runs)


if __name__ == "__main__":
    Scenario.main(run)
