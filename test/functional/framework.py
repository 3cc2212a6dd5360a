"""The end-to-end test framework: real quorvellad processes on one machine.

A scenario is one script that builds its nodes with TestNode, drives them and
checks what they do. Every node runs on the test network with its own data
directory and ports, listens only on 127.0.0.1 and connects only where the
scenario says, with UPnP, discovery, IRC and the DNS seed off: no test node
ever reaches beyond the machine.

    from framework import Scenario

    def run(scenario):
        node = scenario.add_node()
        node.start()          # returns once it is done loading and answers RPC
        node.rpc("help")
        ...

    if __name__ == "__main__":
        Scenario.main(run)

scenario.add_fixture_node() gives a node that holds the fixture chain (2,999
blocks, imported at its first start) and the fixture key's coins.

Run a scenario on its own with
    python3 test/functional/<script>.py --build build
The nodes' data directories live in memory (/dev/shm) while it runs, since
the wallet syncs its file after every write; a failing scenario moves them
to build/functional/<script>/ and prints the tail of every node's log. A
ThreadSanitizer report in a node's standard error fails the scenario and is
printed whole. CTest runs every scenario (test/functional/CMakeLists.txt).
"""

import argparse
import base64
import decimal
import fcntl
import http.client
import json
import os
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import traceback

# Options every node gets: nothing of it leaves the machine, and no host
# name is looked up.
SAFE_LOCAL_PROFILE = ["-testnet", "-upnp=0", "-discover=0", "-irc=0", "-dnsseed=0", "-dns=0"]

SOURCE_DIR = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# The fixture chain's bootstrap file: 2,999 blocks on the test network's
# genesis, every coin paid to one key (src/test/chain/fixturechain.h).
FIXTURE_CHAIN = os.path.join(SOURCE_DIR, "src", "test", "data", "fixturechain.dat")
FIXTURE_TIP_HEIGHT = 2999
FIXTURE_TIP_HASH = "0000545f3761adb1a9eb7403eeb949d273dc4f767acb30208cda8f8f6d0da30c"

# The instant the nodes' clock starts from when a scenario begins:
# 2026-12-27 17:00:00 UTC. The fixture's coins are years old, and their
# coin age wraps in the reward arithmetic: whether a stake earns a positive
# reward depends on the hour. From this instant every stake the scenarios
# make earns one. Nodes, and the scripted peers through node_time(), run
# CLOCK_OFFSET seconds from the machine's clock.
CLOCK_START = 1798390800
CLOCK_OFFSET = CLOCK_START - int(time.time())


def node_time():
    """The nodes' clock, in seconds since 1970."""
    return int(time.time()) + CLOCK_OFFSET


def set_clock_start(start):
    """Moves the nodes' clock to read start now; nodes started from then on
    run on it (a running node keeps the clock it was started with)."""
    global CLOCK_OFFSET
    CLOCK_OFFSET = start - int(time.time())
    NODE_ENV["QUORVELLA_TEST_TIME_OFFSET"] = str(CLOCK_OFFSET)


# In a ThreadSanitizer build, every program a scenario starts (the nodes,
# quorvella-cli, the fixture tools) stops at its first report with exit code
# 66 and writes the report to its standard error; the suppressions are those
# of the outside libraries. Options given in TSAN_OPTIONS come after these and
# win.
os.environ["TSAN_OPTIONS"] = " ".join(
    filter(None, ["halt_on_error=1 second_deadlock_stack=1 suppressions="
                  + os.path.join(SOURCE_DIR, "contrib", "tsan.supp"), os.environ.get("TSAN_OPTIONS")]))

# The environment of node processes: the clock above (the build's
# libquorvella_testclock.so, preloaded, moves time()); in a sanitizer build,
# LeakSanitizer leaves out what the node keeps until its end by design.
NODE_ENV = dict(os.environ)
NODE_ENV["QUORVELLA_TEST_TIME_OFFSET"] = str(CLOCK_OFFSET)
NODE_ENV["LSAN_OPTIONS"] = ":".join(
    filter(None, [os.environ.get("LSAN_OPTIONS"),
                  "suppressions=" + os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                 "lsan-suppressions.txt")]))


def tsan_reports(text):
    """The ThreadSanitizer reports in a program's standard error, each from
    its WARNING line to its SUMMARY line."""
    reports = []
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if "WARNING: ThreadSanitizer:" in line:
            end = next((j for j in range(i, len(lines)) if "SUMMARY: ThreadSanitizer:" in lines[j]), len(lines) - 1)
            reports.append("\n".join(lines[i:end + 1]))
    return reports


class TestFailure(Exception):
    pass


class RpcError(Exception):
    """An RPC command's error object ("code", "message")."""

    def __init__(self, error):
        super().__init__("RPC error %s: %s" % (error.get("code"), error.get("message")))
        self.error = error


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def check_equal(actual, expected, message=""):
    if actual != expected:
        raise TestFailure("%s: %r != %r" % (message or "values differ", actual, expected))


# Ports handed out by free_port(), held by lock files in this directory until
# the test process ends, so tests running side by side never share one.
PORT_LOCK_DIR = os.path.join(tempfile.gettempdir(), "quorvella-test-ports")
_held_port_locks = []


def ephemeral_port_range():
    """The kernel's range for the local ports of outgoing connections."""
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            low, high = (int(n) for n in f.read().split())
        return low, high
    except (OSError, ValueError):
        return 32768, 60999


def free_port():
    """A port on 127.0.0.1 that nothing listens on, reserved for this process.

    It lies outside the ephemeral range: there, any outgoing connection on the
    machine may take a node's port as its local end while the node restarts."""
    low, high = ephemeral_port_range()
    candidates = [p for p in range(10000, 65536) if not low <= p <= high]
    start = secrets.randbelow(len(candidates))
    os.makedirs(PORT_LOCK_DIR, exist_ok=True)
    for port in candidates[start:] + candidates[:start]:
        fd = os.open(os.path.join(PORT_LOCK_DIR, str(port)), os.O_CREAT | os.O_RDWR, 0o666)
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            os.close(fd)
            continue
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as sock:
            try:
                sock.bind(("127.0.0.1", port))
            except OSError:
                os.close(fd)
                continue
        _held_port_locks.append(fd)
        return port
    raise TestFailure("no free port outside the ephemeral range %d-%d" % (low, high))


def wait_until(predicate, timeout, what):
    """Polls the predicate every 50 ms until it holds; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            raise TestFailure("timed out after %s s waiting for %s" % (timeout, what))
        time.sleep(0.05)


def start_nodes(nodes, extra_args=()):
    """Starts the nodes side by side; returns once every one answers RPC."""
    for node in nodes:
        node.start(extra_args, wait=False)
    for node in nodes:
        node.wait_for_start(extra_args)


def wait_for_same_tip(nodes, timeout):
    """Waits until every node reports the same best block; returns its hash."""
    tips = {}

    def same():
        tips.update((node.name, node.rpc("getbestblockhash")) for node in nodes)
        return len(set(tips.values())) == 1
    try:
        wait_until(same, timeout, "one best block on every node")
    except TestFailure as failure:
        raise TestFailure("%s: %s" % (failure, tips)) from None
    return tips[nodes[0].name]


class TestNode:
    """One quorvellad process with its own data directory and ports."""

    def __init__(self, program, datadir, name, extra_args=(), connect=None):
        self.program = program
        self.datadir = datadir
        self.name = name
        self.port = free_port()
        self.rpc_port = free_port()
        # The RPC server of a node refuses to start without a password.
        self.rpc_user = "quorvella-test"
        self.rpc_password = secrets.token_hex(16)
        # A lone node connects to a loopback port with nothing behind it.
        self.connect = connect if connect is not None else ["127.0.0.1:%d" % free_port()]
        self.extra_args = list(extra_args)
        # The processes' environment (a GUI node adds its display's).
        self.env = NODE_ENV
        # The command the program runs under, if any (["ip", "netns", "exec",
        # name] runs it in a network namespace).
        self.launcher = []
        # Seconds a start may take until "Done loading" (a GUI node of a
        # sanitizer build takes longer).
        self.start_timeout = 120
        self.process = None
        self.stdout_path = os.path.join(datadir, "stdout.txt")
        self.stderr_path = os.path.join(datadir, "stderr.txt")
        os.makedirs(datadir, exist_ok=True)

    @property
    def network_dir(self):
        """The network-specific data directory, where the node keeps its files."""
        return os.path.join(self.datadir, "testnet")

    @property
    def log_path(self):
        return os.path.join(self.network_dir, "debug.log")

    def args(self, extra_args=()):
        args = ["-datadir=" + self.datadir] + SAFE_LOCAL_PROFILE
        args += ["-port=%d" % self.port, "-bind=127.0.0.1:%d" % self.port, "-rpcport=%d" % self.rpc_port,
                 "-rpcuser=" + self.rpc_user, "-rpcpassword=" + self.rpc_password]
        args += ["-connect=" + target for target in self.connect]
        return args + self.extra_args + list(extra_args)

    def start(self, extra_args=(), wait=True):
        """Starts the process; with wait, returns once its start-up is done
        and its RPC server answers (unless "-server=0" was given)."""
        check(self.process is None, "%s is already running" % self.name)
        self.log_offset = self.log_size()
        self.stderr_offset = os.path.getsize(self.stderr_path) if os.path.exists(self.stderr_path) else 0
        with open(self.stdout_path, "ab") as out, open(self.stderr_path, "ab") as err:
            self.process = subprocess.Popen(self.launcher + [self.program] + self.args(extra_args), env=self.env,
                                            stdout=out, stderr=err, stdin=subprocess.DEVNULL)
        if wait:
            self.wait_for_start(extra_args)

    def wait_for_start(self, extra_args=()):
        """Returns once the start-up is done and the RPC server answers
        (unless "-server=0" is among the arguments)."""
        self.wait_for_log("Done loading\n", timeout=self.start_timeout)
        if "-server=0" not in self.args(extra_args):
            self.wait_for_rpc()

    def rpc(self, method, *params, timeout=60):
        """Calls the command; its result, or RpcError with the error object."""
        connection = http.client.HTTPConnection("127.0.0.1", self.rpc_port, timeout=timeout)
        try:
            credentials = base64.b64encode(("%s:%s" % (self.rpc_user, self.rpc_password)).encode()).decode()
            body = json.dumps({"method": method, "params": list(params), "id": 1})
            connection.request("POST", "/", body, {"Authorization": "Basic " + credentials,
                                                   "Content-Type": "application/json"})
            reply = json.loads(connection.getresponse().read().decode(), parse_float=decimal.Decimal)
        finally:
            connection.close()
        if reply.get("error") is not None:
            raise RpcError(reply["error"])
        return reply["result"]

    def rpc_error(self, method, *params):
        """Calls a command that must fail; its error object."""
        try:
            self.rpc(method, *params)
        except RpcError as error:
            return error.error
        raise TestFailure("%s did not fail on %s" % (method, self.name))

    def wait_for_rpc(self, timeout=60):
        def answers():
            if self.process is not None and self.process.poll() is not None:
                raise TestFailure("%s ended with exit code %d before its RPC server answered"
                                  % (self.name, self.process.returncode))
            try:
                self.rpc("help", timeout=5)
                return True
            except (OSError, http.client.HTTPException):
                return False
        wait_until(answers, timeout, "the RPC server of %s" % self.name)

    def run(self, extra_args=(), timeout=120):
        """Runs the program to its end (for runs that are meant to stop by
        themselves); returns (exit code, stdout, stderr)."""
        result = subprocess.run(self.launcher + [self.program] + self.args(extra_args), stdin=subprocess.DEVNULL,
                                env=self.env, capture_output=True, text=True, timeout=timeout)
        with open(self.stdout_path, "a") as out, open(self.stderr_path, "a") as err:
            out.write(result.stdout)
            err.write(result.stderr)
        self.check_no_tsan_report(result.stderr)
        return result.returncode, result.stdout, result.stderr

    def is_running(self):
        return self.process is not None and self.process.poll() is None

    def stop(self, timeout=60):
        """SIGTERM, then waits for the exit; returns the exit code."""
        check(self.process is not None, "%s is not running" % self.name)
        self.process.send_signal(signal.SIGTERM)
        return self.wait_for_exit(timeout)

    def kill(self):
        """SIGKILL: the process ends at once, in the middle of whatever it does."""
        check(self.process is not None, "%s is not running" % self.name)
        self.process.kill()
        return self.wait_for_exit(30)

    def wait_for_exit(self, timeout=60):
        """Waits for the exit; returns the exit code. Fails when the run left
        a ThreadSanitizer report, whatever its exit code."""
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise TestFailure("%s did not end within %s s" % (self.name, timeout))
        self.process = None
        self.check_no_tsan_report(self.stderr_text(self.stderr_offset))
        return code

    def stderr_text(self, offset=0):
        try:
            with open(self.stderr_path, "rb") as err:
                err.seek(offset)
                return err.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def check_no_tsan_report(self, stderr):
        """Fails on a ThreadSanitizer report in the text; the scenario's end
        prints the reports whole."""
        check(not tsan_reports(stderr), "%s left a ThreadSanitizer report (printed at the end)" % self.name)

    def log_size(self):
        try:
            return os.path.getsize(self.log_path)
        except OSError:
            return 0

    def log_text(self, since_start=True):
        """The log, from this run's start on unless since_start is off."""
        try:
            with open(self.log_path, "rb") as log:
                if since_start:
                    log.seek(self.log_offset)
                return log.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def wait_for_log(self, text, timeout=60):
        def seen():
            if self.process is not None and self.process.poll() is not None:
                raise TestFailure("%s ended with exit code %d while waiting for %r in its log"
                                  % (self.name, self.process.returncode, text))
            return text in self.log_text()
        wait_until(seen, timeout, "%r in the log of %s" % (text, self.name))

    def lock_is_held(self):
        """Whether a process holds the data directory's lock (fcntl, as the node takes it)."""
        with open(os.path.join(self.network_dir, ".lock"), "a") as lockfile:
            try:
                fcntl.lockf(lockfile, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except OSError:
                return True
            fcntl.lockf(lockfile, fcntl.LOCK_UN)
            return False

    def tail(self, lines=40):
        """The end of the log, stdout and stderr, for a failure report."""
        report = []
        for path in (self.log_path, self.stdout_path, self.stderr_path):
            try:
                with open(path, "rb") as f:
                    text = f.read().decode("utf-8", "replace").splitlines()
            except OSError:
                continue
            report.append("---- %s: %s (last %d lines)" % (self.name, path, lines))
            report.extend(text[-lines:])
        return "\n".join(report)


class Scenario:
    """The nodes of one scenario, the build folder's programs, and the clean-up."""

    def __init__(self, build_dir, name):
        self.build_dir = os.path.abspath(build_dir)
        self.name = name
        self.program = os.path.join(self.build_dir, "quorvellad")
        clock = os.path.join(self.build_dir, "libquorvella_testclock.so")
        check(os.path.exists(clock), "the nodes' clock is not built: " + clock)
        NODE_ENV["LD_PRELOAD"] = clock
        self.kept_dir = os.path.join(self.build_dir, "functional", name)
        base = "/dev/shm" if os.access("/dev/shm", os.W_OK) else os.path.join(self.build_dir, "functional")
        os.makedirs(base, exist_ok=True)
        self.work_dir = tempfile.mkdtemp(prefix="quorvella-%s-" % name, dir=base)
        self.nodes = []

    def add_node(self, extra_args=(), connect=None):
        node = TestNode(self.program, os.path.join(self.work_dir, "node%d" % len(self.nodes)),
                        "node%d" % len(self.nodes), extra_args, connect)
        self.nodes.append(node)
        return node

    def add_fixture_node(self, extra_args=(), connect=None, wallet=True, start=True):
        """A node that imports the fixture chain from "bootstrap.dat" at its
        first start and, with wallet, holds the fixture key's coins; with
        start, started and checked to stand at the fixture's tip."""
        node = self.add_node(extra_args, connect)
        os.makedirs(node.network_dir, exist_ok=True)
        shutil.copy(FIXTURE_CHAIN, os.path.join(node.network_dir, "bootstrap.dat"))
        if wallet:
            self.make_fixture_wallet(node)
        if start:
            node.start()
            check_equal(node.rpc("getbestblockhash"), FIXTURE_TIP_HASH, "the fixture chain imported by " + node.name)
        return node

    def path(self, *parts):
        return os.path.join(self.work_dir, *parts)

    def make_fixture_wallet(self, node, file_name="wallet.dat"):
        """Writes a wallet file holding the fixture chain's key into the node's
        data directory (the node must not run); returns the key's public key
        as bytes."""
        os.makedirs(node.network_dir, exist_ok=True)
        result = subprocess.run([os.path.join(self.build_dir, "quorvella-fixturewallet"), node.datadir,
                                 file_name], capture_output=True, text=True, timeout=60)
        check(result.returncode == 0, "the fixture wallet was not written: " + result.stderr)
        return bytes.fromhex(result.stdout.strip())

    def tsan_reports(self):
        """Every ThreadSanitizer report the nodes wrote, with the node's name."""
        return ["---- %s: %s\n%s" % (node.name, node.stderr_path, report)
                for node in self.nodes for report in tsan_reports(node.stderr_text())]

    def finish(self, failed):
        """Ends the nodes still running and removes their files, or keeps them
        when the scenario failed; returns whether it failed."""
        for node in self.nodes:
            if node.is_running():
                node.process.kill()
                node.process.wait()
        # A report fails the scenario even where the scenario let the node's
        # end pass (a kill, an expected failure) or failed on something else.
        reports = self.tsan_reports()
        if reports:
            print("ThreadSanitizer reports:\n" + "\n".join(reports), file=sys.stderr)
            failed = True
        if failed:
            for node in self.nodes:
                print(node.tail(), file=sys.stderr)
            shutil.rmtree(self.kept_dir, ignore_errors=True)
            os.makedirs(os.path.dirname(self.kept_dir), exist_ok=True)
            shutil.move(self.work_dir, self.kept_dir)
            print("kept for inspection: %s" % self.kept_dir, file=sys.stderr)
        else:
            shutil.rmtree(self.work_dir, ignore_errors=True)
        return failed

    @staticmethod
    def main(run, scenario_class=None):
        parser = argparse.ArgumentParser()
        parser.add_argument("--build", default="build", help="the build folder (holds quorvellad)")
        options = parser.parse_args()
        name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
        failed = True
        scenario = (scenario_class or Scenario)(options.build, name)
        try:
            run(scenario)
            failed = False
        except Exception:
            traceback.print_exc()
        finally:
            failed = scenario.finish(failed)
        print("%s: %s" % (name, "failed" if failed else "passed"))
        sys.exit(1 if failed else 0)
