#!/usr/bin/env python3
"""A bootstrap import cut short by low disk space: the node stops with the
chain part-way, keeps bootstrap.dat under its name, and once space is back
the next start imports the rest of it up to the fixture's tip."""

import os
import shutil

from crashes import heights_committed
from framework import FIXTURE_CHAIN, FIXTURE_TIP_HASH, FIXTURE_TIP_HEIGHT, Scenario, check, check_equal
from smalldisk import MIN_DISK_SPACE, small_disk


def run(scenario):
    node = scenario.add_node()
    disk = small_disk(node.datadir, MIN_DISK_SPACE + 24 * 1024 * 1024)
    if disk is None:
        return
    try:
        # Two starts make the wallet, its database log, the index and the
        # block file, so that what the import writes next is the blocks (the
        # fixture's take about 3 MB in the block file and the index).
        for n in range(2):
            node.start()
            check_equal(node.stop(), 0, "warm-up stop %d" % n)
        bootstrap = os.path.join(node.network_dir, "bootstrap.dat")
        shutil.copy(FIXTURE_CHAIN, bootstrap)
        # Room for about half of the import above the guard.
        disk.leave_free(MIN_DISK_SPACE + 1536 * 1024)
        node.start(wait=False)
        node.wait_for_exit(60)
        log = node.log_text()
        check("Disk space is low" in log, "the import ran out of disk space")
        height = max(heights_committed(log), default=0)
        check(0 < height < FIXTURE_TIP_HEIGHT, "the import stopped part-way (height %d)" % height)
        check(os.path.exists(bootstrap), "bootstrap.dat kept after an import cut short")
        check(not os.path.exists(bootstrap + ".old"), "no bootstrap.dat.old after an import cut short")

        disk.free_filler()
        node.start()
        check_equal(node.rpc("getblockcount"), FIXTURE_TIP_HEIGHT, "the height once space is back")
        check_equal(node.rpc("getbestblockhash"), FIXTURE_TIP_HASH, "the tip once space is back")
        check(os.path.exists(bootstrap + ".old"), "bootstrap.dat renamed after the import read it to its end")
        check_equal(node.stop(), 0, "the last stop")
    finally:
        if node.is_running():
            node.kill()
        # Keep the node's files for a failure report before the disk goes.
        kept = node.datadir + "-files"
        shutil.copytree(node.datadir, kept, ignore=shutil.ignore_patterns("filler"), dirs_exist_ok=True)
        disk.unmount()
        shutil.rmtree(node.datadir, ignore_errors=True)
        shutil.move(kept, node.datadir)


if __name__ == "__main__":
    Scenario.main(run)
