"""What the crash scenarios share: the seeded source of kill moments, the
kill itself, and the values a restarted node logs.

The moments come from a seeded random source; the seed is printed, and
QUORVELLA_TEST_SEED=<seed> repeats a run. QUORVELLA_CRASH_RUNS sets the
number of kills (default 25)."""

import os
import random
import re
import time

from framework import check

RUNS = int(os.environ.get("QUORVELLA_CRASH_RUNS", "25"))


def seeded_random():
    """The scenario's random source, its seed printed."""
    seed = int(os.environ.get("QUORVELLA_TEST_SEED", str(int(time.time()))))
    print("seed %d" % seed)
    return random.Random(seed)


def logged_size(log, name):
    match = re.findall(r"^%s = (\d+)$" % re.escape(name), log, re.M)
    check(match, "the start-up logs %s" % name)
    return int(match[-1])


def heights_committed(log):
    """The best heights the run logged: each is logged after its commit."""
    return [int(h) for h in re.findall(r"^SetBestChain: new best=\S+  height=(\d+)", log, re.M)]


def kill_after(node, marker, longest, rng):
    """Waits for the marker in the running node's log, then kills the node
    after a random part of longest seconds; whether it was still running."""
    node.wait_for_log(marker, timeout=120)
    time.sleep(rng.uniform(0, longest))
    return node.kill() == -9
