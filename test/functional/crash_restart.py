#!/usr/bin/env python3
"""SIGKILL at random moments while the node imports the fixture chain
("-loadblock") and while it writes wallet transactions (a "-rescan"): every
restart loads, and nothing that was committed before the kill is lost.

The moments come from a seeded random source; the seed is printed, and
QUORVELLA_TEST_SEED=<seed> repeats a run. QUORVELLA_CRASH_RUNS sets the
number of kills of each kind (default 25)."""

import os
import random
import re
import time

from framework import FIXTURE_CHAIN, Scenario, check

RUNS = int(os.environ.get("QUORVELLA_CRASH_RUNS", "25"))


def heights_committed(log):
    """The best heights the run logged: each is logged after its commit."""
    return [int(h) for h in re.findall(r"^SetBestChain: new best=\S+  height=(\d+)", log, re.M)]


def logged_size(log, name):
    match = re.findall(r"^%s = (\d+)$" % re.escape(name), log, re.M)
    check(match, "the start-up logs %s" % name)
    return int(match[-1])


def kill_after(node, marker, longest, rng):
    """Waits for the marker in the running node's log, then kills the node
    after a random part of longest seconds; whether it was still running."""
    node.wait_for_log(marker, timeout=120)
    time.sleep(rng.uniform(0, longest))
    return node.kill() == -9


def run(scenario):
    seed = int(os.environ.get("QUORVELLA_TEST_SEED", str(int(time.time()))))
    print("seed %d" % seed)
    rng = random.Random(seed)

    # The import: each kill leaves a chain that loads, at least as high as
    # the last height the killed run committed. A complete chain starts over
    # in a new data directory.
    importer = scenario.add_node()
    generation = 0
    killed = {"import": 0, "wallet": 0}
    for n in range(RUNS):
        importer.start(["-loadblock=" + FIXTURE_CHAIN], wait=False)
        killed["import"] += kill_after(importer, " wallet  ", 0.8, rng)
        committed = heights_committed(importer.log_text())
        importer.start()
        height = logged_size(importer.log_text(), "nBestHeight")
        check(height >= max(committed, default=0),
              "import run %d: height %d after the restart, %d committed" % (n, height, max(committed, default=0)))
        check(importer.stop() == 0, "import run %d: stop" % n)
        if height == 2999:
            generation += 1
            importer = scenario.add_node()

    # The wallet: a rescan writes the fixture key's 2,999 transactions one by
    # one; after each kill the wallet loads with every one whose write
    # finished (each is logged just before it is written).
    writer = scenario.add_node()
    check(writer.run(["-loadblock=" + FIXTURE_CHAIN])[0] == 0, "the fixture chain imported")
    wallet_number = 0
    scenario.make_fixture_wallet(writer, "fixture0.dat")
    kept = 0
    for n in range(RUNS):
        wallet = "-wallet=fixture%d.dat" % wallet_number
        writer.start([wallet, "-rescan"], wait=False)
        killed["wallet"] += kill_after(writer, "Rescanning last 2999 blocks", 1.8, rng)
        written = len(re.findall(r"^AddToWallet \S+  new", writer.log_text(), re.M))
        writer.start([wallet])
        loaded = logged_size(writer.log_text(), "mapWallet.size()")
        check(loaded >= kept + written - 1,
              "wallet run %d: %d transactions loaded, %d before and %d new" % (n, loaded, kept, written))
        check(writer.stop() == 0, "wallet run %d: stop" % n)
        kept = loaded
        if kept == 2999:
            wallet_number += 1
            scenario.make_fixture_wallet(writer, "fixture%d.dat" % wallet_number)
            kept = 0
    print("%d import runs, %d killed while running (%d complete chains); %d wallet runs, %d killed while "
          "running (%d complete wallets)" % (RUNS, killed["import"], generation, RUNS, killed["wallet"],
                                            wallet_number))


if __name__ == "__main__":
    Scenario.main(run)
