#!/usr/bin/env python3
"""The node's own files are its user's alone: the data directory it makes
is 0700 and every file and folder it writes there (the log, the peers
file, the wallet and the database environment, the chain's files) has no
bit for the group or others. A data directory made before keeps its mode,
and the log warns that others can read it."""

import os
import stat

from framework import Scenario, check, check_equal


def run(scenario):
    node = scenario.add_node()
    os.chmod(node.datadir, 0o755)
    node.start()
    node.rpc("getnewaddress")
    check_equal(node.stop(), 0, "stop")

    check_equal(stat.S_IMODE(os.stat(node.datadir).st_mode), 0o755, "the existing data directory's mode")
    check("Warning: the data directory %s can be read by other users (mode 755)\n" % node.datadir
          in node.log_text(), "the warning about the existing data directory")
    check_equal(stat.S_IMODE(os.stat(node.network_dir).st_mode), 0o700, "the data directory the node made")
    seen = set()
    for folder, dirs, files in os.walk(node.network_dir):
        for name in dirs + files:
            path = os.path.join(folder, name)
            mode = stat.S_IMODE(os.lstat(path).st_mode)
            check(mode & 0o077 == 0, "%s has mode %03o" % (path, mode))
            seen.add(os.path.relpath(path, node.network_dir))
    for name in ("debug.log", "peers.dat", "wallet.dat", "db.log", ".lock"):
        check(name in seen, "%s written (files: %s)" % (name, sorted(seen)))


if __name__ == "__main__":
    Scenario.main(run)
