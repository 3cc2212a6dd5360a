#!/usr/bin/env python3
"""SIGKILL at random moments while the node imports the fixture chain
("-loadblock"): every restart loads a chain at least as high as the last
height the killed run committed (crashes.py: the seed and the number of
kills)."""

from crashes import RUNS, heights_committed, kill_after, logged_size, seeded_random
from framework import FIXTURE_CHAIN, Scenario, check


def run(scenario):
    rng = seeded_random()
    # A complete chain starts over in a new data directory.
    importer = scenario.add_node()
    generation = 0
    killed = 0
    for n in range(RUNS):
        importer.start(["-loadblock=" + FIXTURE_CHAIN], wait=False)
        killed += kill_after(importer, " wallet  ", 0.8, rng)
        committed = heights_committed(importer.log_text())
        importer.start()
        height = logged_size(importer.log_text(), "nBestHeight")
        check(height >= max(committed, default=0),
              "import run %d: height %d after the restart, %d committed" % (n, height, max(committed, default=0)))
        check(importer.stop() == 0, "import run %d: stop" % n)
        if height == 2999:
            generation += 1
            importer = scenario.add_node()
    print("%d import runs, %d killed while running (%d complete chains)" % (RUNS, killed, generation))


if __name__ == "__main__":
    Scenario.main(run)
