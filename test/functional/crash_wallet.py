#!/usr/bin/env python3
"""SIGKILL at random moments while the node writes wallet transactions: a
"-rescan" writes the fixture key's 2,999 transactions one by one, and after
each kill the wallet loads with every one whose write finished (crashes.py:
the seed and the number of kills)."""

import re

from crashes import RUNS, kill_after, logged_size, seeded_random
from framework import FIXTURE_CHAIN, Scenario, check


def run(scenario):
    rng = seeded_random()
    writer = scenario.add_node()
    check(writer.run(["-loadblock=" + FIXTURE_CHAIN])[0] == 0, "the fixture chain imported")
    wallet_number = 0
    scenario.make_fixture_wallet(writer, "fixture0.dat")
    kept = 0
    killed = 0
    for n in range(RUNS):
        wallet = "-wallet=fixture%d.dat" % wallet_number
        writer.start([wallet, "-rescan"], wait=False)
        killed += kill_after(writer, "Rescanning last 2999 blocks", 1.8, rng)
        # Each transaction is logged just before it is written.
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
    print("%d wallet runs, %d killed while running (%d complete wallets)" % (RUNS, killed, wallet_number))


if __name__ == "__main__":
    Scenario.main(run)
