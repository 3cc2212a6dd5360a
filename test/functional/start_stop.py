#!/usr/bin/env python3
"""A node's life on its own: it starts, writes its banner and holds its data
directory's lock against a second instance; a termination signal (SIGTERM,
SIGINT) and the "stop" command stop it in order, a hang-up makes it reopen
its log. A node stopped while its outbound peer has not yet sent its
"version" exits cleanly too."""

import os
import signal
import socket

from framework import Scenario, TestNode, check, check_equal, free_port


def run(scenario):
    node = scenario.add_node()
    node.start()
    log = node.log_text()
    check("\n" * 20 + "Quorvella version v1.0.0.0 ()\n" in log, "the banner")
    check("Used data directory %s\n" % node.network_dir in log, "the data directory in the log")
    with open(node.stdout_path) as out:
        check_equal(out.read(), "Quorvella server starting\n", "standard output")
    check(node.lock_is_held(), "the running node holds its lock")

    # A second instance on the same data directory is refused; the first runs on.
    second = TestNode(scenario.program, node.datadir, "second")
    code, _, err = second.run()
    check_equal(code, 1, "second instance")
    check("Quorvella: Cannot obtain a lock on data directory %s.  Quorvella is probably already running.\n"
          % node.network_dir in err, err)
    check(node.is_running() and node.lock_is_held(), "the first instance is untouched")

    # The pid file holds the node's id while it runs and goes at the shutdown.
    pid_file = os.path.join(node.network_dir, "Zederavud.pid")
    with open(pid_file) as f:
        check_equal(f.read(), "%d\n" % node.process.pid, "the pid file")
    check_equal(node.stop(), 0, "exit code after SIGTERM")
    check(node.log_text().endswith("Quorvella exited\n\n"), "the last log line")
    check(not node.lock_is_held(), "the lock is free")
    check(not os.path.exists(pid_file), "no pid file left")

    # SIGINT stops it the same way; SIGHUP makes it open a new log file.
    node.start()
    moved = node.log_path + ".1"
    os.rename(node.log_path, moved)
    node.process.send_signal(signal.SIGHUP)
    node.process.send_signal(signal.SIGINT)
    check_equal(node.wait_for_exit(), 0, "exit code after SIGINT")
    with open(node.log_path) as log:
        check(log.read().endswith("Quorvella exited\n\n"), "the shutdown in the new log")
    with open(moved) as log:
        log.seek(node.log_offset)
        check("Quorvella exited" not in log.read(), "nothing more in the moved log")

    # The "stop" command answers, then the node stops the same way.
    node.start()
    check_equal(node.rpc("stop"), "Quorvella server stopping", "the stop command's answer")
    check_equal(node.wait_for_exit(), 0, "exit code after the stop command")
    check(node.log_text().endswith("Quorvella exited\n\n"), "the last log line after the stop command")
    check(not node.lock_is_held(), "the lock is free after the stop command")

    # A "-pid" naming the wallet file leaves the wallet as it is, and a pid
    # file another process took over stays.
    node.start(["-pid=wallet.dat"])
    address = node.rpc("getnewaddress")
    check_equal(node.rpc("stop"), "Quorvella server stopping", "the stop command's answer")
    check_equal(node.wait_for_exit(), 0, "exit code with -pid=wallet.dat")
    check("Cannot write the pid file" in node.log_text(), "the refused pid file in the log")
    node.start()
    check(node.rpc("validateaddress", address)["ismine"], "the wallet kept its key")
    with open(pid_file, "w") as f:
        f.write("1\n")
    check_equal(node.stop(), 0, "exit code with a pid file taken over")
    with open(pid_file) as f:
        check_equal(f.read(), "1\n", "the pid file of another process")
    os.remove(pid_file)

    # An outbound peer that accepts the connection and never speaks is still
    # in the peer list when the node stops.
    with socket.socket() as silent:
        port = free_port()
        silent.bind(("127.0.0.1", port))
        silent.listen(1)
        silent.settimeout(300)
        node.connect = ["127.0.0.1:%d" % port]
        node.start()
        peer, _ = silent.accept()
        with peer:
            check_equal(node.stop(), 0, "exit code with a silent outbound peer")
    check(node.log_text().endswith("Quorvella exited\n\n"), "the last log line with a silent outbound peer")


if __name__ == "__main__":
    Scenario.main(run)
