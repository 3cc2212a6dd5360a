#!/usr/bin/env python3
"""SIGKILL while a node with the fixture wallet imports the fixture chain
from bootstrap.dat: the chain's index is committed before the wallet stores
the block's payment, so a kill between the two must be caught up at the
restart. After every restart finishes the import, the wallet holds one
transaction for each of the 2,999 blocks, without "-rescan" (crashes.py:
the seed and the number of kills)."""

import os
import shutil

from crashes import RUNS, kill_after, logged_size, seeded_random
from framework import FIXTURE_CHAIN, FIXTURE_TIP_HEIGHT, Scenario, check, check_equal


def run(scenario):
    rng = seeded_random()
    runs = min(RUNS, 6)
    for n in range(runs):
        node = scenario.add_fixture_node(start=False)
        node.start(wait=False)
        # Past the first stored locator, into the import's middle: soon after
        # the marker, since the whole import may take only a second.
        kill_after(node, "height=%d " % rng.randint(100, 2400), 0.05, rng)
        check(os.path.exists(os.path.join(node.network_dir, "bootstrap.dat")),
              "run %d: the killed import keeps bootstrap.dat" % n)
        node.start()
        check_equal(node.rpc("getblockcount"), FIXTURE_TIP_HEIGHT, "run %d: the import finished" % n)
        check_equal(logged_size(node.log_text(), "mapWallet.size()"), FIXTURE_TIP_HEIGHT,
                    "run %d: the wallet's transactions after the restart" % n)
        check_equal(node.stop(), 0, "run %d: stop" % n)
        shutil.rmtree(node.datadir, ignore_errors=True)
    print("%d imports killed and caught up" % runs)


if __name__ == "__main__":
    Scenario.main(run)
