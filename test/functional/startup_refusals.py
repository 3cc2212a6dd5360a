#!/usr/bin/env python3
"""quorvellad's answers that end it at once: the help text, and the options,
data directories and files it refuses, and an RPC server that cannot start,
each with its message and exit code 1."""

import os
import socket
import subprocess

from framework import Scenario, check, check_equal


def run(scenario):
    # The help text on standard output, for both spellings, without a data directory.
    for option in ("-?", "--help"):
        result = subprocess.run([scenario.program, option], capture_output=True, text=True, timeout=30)
        check_equal(result.returncode, 0, option + " exit code")
        lines = result.stdout.split("\n")
        check_equal(lines[0], "Options:", option + " first line")
        check_equal(lines[1], "  -?" + " " * 21 + "This help message", option + " first row")
        check("\n\nBlock creation options:\n" in result.stdout, "block creation heading")
        check("\n\nSSL options: (see the Norvane Wiki for SSL setup instructions)\n" in result.stdout,
              "SSL heading")
        check(result.stdout.endswith("(default: ECDHE+AESGCM:ECDHE+CHACHA20:TLSv1+HIGH:!SSLv2:!aNULL:!eNULL:!AH:!3DES:@STRENGTH)\n"),
              "last row and a single line feed")

    node = scenario.add_node()
    missing = scenario.path("no-such-directory")
    code, _, err = node.run(["-datadir=" + missing])
    check_equal(code, 1, "missing data directory")
    check('Error: Specified data directory "%s" does not exist.\n' % missing in err, err)

    # Options the start-up refuses: the message on standard error and in the log.
    data_dir = os.path.join(node.datadir, "testnet")
    refusals = [
        (["-paytxfee=abc"], "Invalid amount for -paytxfee=<amount>: 'abc'"),
        (["-mininput=0.1.2"], "Invalid amount for -mininput=<amount>: '0.1.2'"),
        (["-wallet=sub/w.dat"], "Wallet sub/w.dat resides outside data directory %s." % data_dir),
    ]
    for args, message in refusals:
        code, _, err = node.run(args)
        check_equal(code, 1, " ".join(args) + " exit code")
        check("Quorvella: " + message + "\n" in err, "%s: stderr %r" % (args, err))
        check("Quorvella: " + message + "\n" in node.log_text(since_start=False), "%s in the log" % args)
        check(not node.lock_is_held(), "no lock left behind")

    # The network options the start-up refuses, once the databases are open:
    # it stops in order before it ends.
    network_refusals = [
        (["-socks=6"], "Unknown -socks proxy version requested: 6"),
        (["-onlynet=ipv4", "-onlynet=ipx"], "Unknown network specified in -onlynet: 'ipx'"),
        (["-proxy=not-an-address"], "Invalid -proxy address: 'not-an-address'"),
        (["-tor=not-an-address"], "Invalid -tor address: 'not-an-address'"),
        (["-bind=not-an-address"], "Cannot resolve -bind address: 'not-an-address'"),
        (["-externalip=not-an-address"], "Cannot resolve -externalip address: 'not-an-address'"),
        (["-reservebalance=lots"], "Invalid amount for -reservebalance=<amount>"),
    ]
    for args, message in network_refusals:
        code, _, err = node.run(args)
        check_equal(code, 1, " ".join(args) + " exit code")
        check("Quorvella: " + message + "\n" in err, "%s: stderr %r" % (args, err))
        log = node.log_text(since_start=False)
        run_log = log[log.rfind("Quorvella version"):]
        check("StopNode()\n" in run_log and "Flush(true)\n" in run_log, "%s stopped in order" % args)

    # A checkpoint key that does not sign is shown, and the node runs on.
    node.start(["-checkpointkey=00"])
    with open(node.stderr_path) as err:
        check("Quorvella: Unable to sign checkpoint, wrong checkpointkey?\n" in err.read(), "the key refused")
    check_equal(node.stop(), 0, "stop after the refused key")

    # Data directories it cannot use.
    blocked = scenario.add_node()
    os.makedirs(blocked.datadir, exist_ok=True)
    with open(blocked.network_dir, "w") as f:
        f.write("a file where the test network's folder belongs")
    code, _, err = blocked.run()
    check_equal(code, 1, "an unusable data directory")
    check("Runaway exception" in err and blocked.network_dir in err, err)
    os.remove(blocked.network_dir)
    os.makedirs(blocked.network_dir)
    with open(os.path.join(blocked.network_dir, "database"), "w") as f:
        f.write("a file where the database logs belong")
    code, _, err = blocked.run()
    check_equal(code, 1, "a database environment that does not open")
    check("Quorvella: Error initializing database environment %s! To recover, BACKUP THAT DIRECTORY, then "
          "remove everything from it except for wallet.dat.\n" % blocked.network_dir in err, err)

    check_rpc_server_refusals(scenario)

    # A configuration file line that is no setting.
    with open(os.path.join(node.datadir, "Quorvella.conf"), "w") as conf:
        conf.write("testnet=1\nthis line is no setting\n")
    code, _, err = node.run()
    check_equal(code, 1, "bad configuration file")
    check("Error reading configuration file" in err and "this line is no setting" in err, err)


def check_rpc_server_refusals(scenario):
    """A node whose RPC server cannot start shows why and ends with exit code 1."""
    node = scenario.add_node()
    code, _, err = node.run(["-rpcpassword="])
    check_equal(code, 1, "no RPC password: exit code")
    check("you must set a rpcpassword in the configuration file" in err, err)
    code, _, err = node.run(["-rpcuser=same", "-rpcpassword=same"])
    check_equal(code, 1, "the same user name and password: exit code")

    # The port taken on both families.
    taken = []
    for family, address in ((socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")):
        try:
            s = socket.socket(family, socket.SOCK_STREAM)
            s.bind((address, node.rpc_port))
            s.listen(1)
            taken.append(s)
        except OSError:
            pass  # a machine without IPv6
    code, _, err = node.run()
    for s in taken:
        s.close()
    check_equal(code, 1, "the RPC port taken: exit code")
    check("An error occurred while setting up the RPC port %d for listening on IPv4" % node.rpc_port in err, err)

    # A TLS key that is not the certificate's.
    for name, directory in (("cert", node.network_dir), ("other", scenario.path("other-key"))):
        os.makedirs(directory, exist_ok=True)
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                        "-days", "1", "-subj", "/CN=localhost", "-keyout", os.path.join(directory, "server.pem"),
                        "-out", os.path.join(directory, "server.cert")], check=True, capture_output=True, timeout=60)
    os.replace(os.path.join(scenario.path("other-key"), "server.pem"), os.path.join(node.network_dir, "server.pem"))
    code, _, err = node.run(["-rpcssl"])
    check_equal(code, 1, "a TLS key that does not match its certificate: exit code")
    check("The RPC server could not start: " in err, err)


if __name__ == "__main__":
    Scenario.main(run)
