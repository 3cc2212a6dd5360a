#!/usr/bin/env python3
"""The wallet on a disk that fills while it pays: two threads call
sendtoaddress and getnewaddress while the scenario fills the node's volume
to its last byte. Below the 50 MiB guard every wallet write is refused with
"Disk space is low"; a write that fails all the same fails its command. The
stop after a failed write does not report success, and once the space is
back the node starts on the same wallet, which still holds every address
and payment that a call returned.

The node's data directory is a small tmpfs that the scenario mounts, which
needs root; without it the scenario says so and skips the full disk."""

import os
import shutil
import subprocess
import threading
import time

from framework import RpcError, Scenario, check, check_equal

# Room left above the guard when the node starts: a few hundred payments'
# worth of wallet writes before the guard, then the filler takes the rest.
HEADROOM = 58 << 20
GUARD = 50 << 20


def mount_tmpfs(path, size):
    """Mounts a tmpfs of size bytes at path; False when that is not allowed."""
    if os.geteuid() != 0:
        return False
    os.makedirs(path, exist_ok=True)
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d,mode=0700" % size, "tmpfs", path],
                            capture_output=True, text=True)
    return result.returncode == 0


def unmount(path):
    subprocess.run(["umount", "-l", path], capture_output=True)


def free_bytes(path):
    stat = os.statvfs(path)
    return stat.f_bavail * stat.f_frsize


def directory_bytes(path):
    return sum(os.path.getsize(os.path.join(root, name)) for root, _, names in os.walk(path) for name in names)


class Burst:
    """The two callers; every result kept."""

    def __init__(self, node):
        self.node = node
        self.addresses = []
        self.txids = []
        self.errors = []
        self.stop = threading.Event()
        self.target = node.rpc("getnewaddress")
        self.addresses.append(self.target)

    def call(self, method, *params):
        try:
            return self.node.rpc(method, *params, timeout=120)
        except RpcError as error:
            self.errors.append((method, error.error.get("message", "")))
            return None

    def pay(self):
        while not self.stop.is_set():
            txid = self.call("sendtoaddress", self.target, 1)
            if txid is not None:
                self.txids.append(txid)

    def ask(self):
        while not self.stop.is_set():
            address = self.call("getnewaddress")
            if address is not None:
                self.addresses.append(address)

    def run_while(self, action):
        threads = [threading.Thread(target=self.pay), threading.Thread(target=self.ask)]
        for thread in threads:
            thread.start()
        try:
            action()
        finally:
            self.stop.set()
            for thread in threads:
                thread.join()
        self.stop.clear()


def fill(path, leave, chunk=1 << 20):
    """Writes filler files into path until at most leave bytes are free (0:
    until the volume refuses another byte)."""
    number = 0
    while True:
        name = os.path.join(path, "filler%d" % number)
        number += 1
        try:
            with open(name, "wb", buffering=0) as filler:
                while free_bytes(path) > leave:
                    filler.write(b"\0" * min(chunk, max(free_bytes(path) - leave, 4096)))
                    time.sleep(0.01)
                if leave > 0:
                    return
                while True:
                    filler.write(b"\0" * 4096)
        except OSError:
            if leave == 0:
                # The last pages, a byte at a time.
                try:
                    with open(name + "b", "wb", buffering=0) as tail:
                        while True:
                            tail.write(b"\0")
                except OSError:
                    return
            raise


def run(scenario):
    node = scenario.add_fixture_node(["-staking=0"])
    check_equal(node.stop(), 0, "stop after the import")

    disk = node.datadir
    saved = scenario.path("saved")
    shutil.copytree(disk, saved)
    size = directory_bytes(saved) + HEADROOM
    if not mount_tmpfs(disk, size):
        print("not root, or mount refused: the full-disk part is skipped")
        return
    try:
        shutil.rmtree(disk + "/testnet", ignore_errors=True)
        for name in os.listdir(saved):
            source = os.path.join(saved, name)
            (shutil.copytree if os.path.isdir(source) else shutil.copy2)(source, os.path.join(disk, name))
        run_on_small_disk(node, disk)
    finally:
        if node.is_running():
            node.kill()
        # The kept files of a failure go to the build folder with the rest.
        kept = scenario.path("small-disk")
        shutil.copytree(disk, kept, ignore=shutil.ignore_patterns("filler*"), dirs_exist_ok=True)
        unmount(disk)
        shutil.rmtree(disk, ignore_errors=True)
        shutil.copytree(kept, disk, dirs_exist_ok=True)


def take_all_space(path):
    """Takes every free byte of the volume in one step, as another program
    writing a large file would; returns the file."""
    name = os.path.join(path, "filler-sudden")
    fd = os.open(name, os.O_CREAT | os.O_WRONLY, 0o600)
    try:
        os.posix_fallocate(fd, 0, free_bytes(path))
    except OSError:
        pass
    finally:
        os.close(fd)
    try:
        fill(path, 0)
    except OSError:
        pass
    return name


def remove_fillers(path):
    for name in os.listdir(path):
        if name.startswith("filler"):
            os.remove(os.path.join(path, name))


def run_on_small_disk(node, disk):
    node.start(["-staking=0"])
    burst = Burst(node)

    # Below the guard: every wallet write refused, with its reason.
    burst.run_while(lambda: (fill(disk, GUARD - (4 << 20)), time.sleep(2)))
    refused = [message for _, message in burst.errors]
    check(refused, "no call refused below the guard (%d addresses, %d payments)"
          % (len(burst.addresses), len(burst.txids)))
    for method in ("getnewaddress", "sendtoaddress"):
        check(any("Disk space is low" in message for name, message in burst.errors if name == method),
              "%s refused with the low disk space: %s" % (method, sorted(set(refused))))
    error = node.rpc_error("keypoolrefill", 1000)
    check("Disk space is low" in error["message"], "keypoolrefill refused: %r" % error)
    for message in set(refused):
        check("already spent" not in message, "a refused write reported as a double spend: %r" % message)
    print("below the guard: %d addresses and %d payments returned, then %d calls refused"
          % (len(burst.addresses), len(burst.txids), len(burst.errors)))

    # Space again, then all of it gone at once while the calls and a large
    # key pool refill write: writes under way meet the full disk.
    remove_fillers(disk)
    refill = {}

    def refill_pool():
        try:
            refill["result"] = node.rpc("keypoolrefill", 20000, timeout=300)
        except RpcError as error:
            refill["error"] = error.error.get("message", "")

    def sudden_fill():
        thread = threading.Thread(target=refill_pool)
        thread.start()
        time.sleep(1.5)
        take_all_space(disk)
        thread.join()
        time.sleep(2)
    errors_before = len(burst.errors)
    burst.run_while(sudden_fill)
    check("error" in refill, "keypoolrefill answered success on a full disk")
    messages = sorted(set(message for _, message in burst.errors[errors_before:]) | {refill["error"]})
    for message in messages:
        check("already spent" not in message, "a failed write reported as a double spend: %r" % message)
    failed_write = "the wallet file is not written again" in node.log_text()
    print("on the full disk: %d addresses and %d payments returned in all, %d calls refused (%s), "
          "a write failed: %s" % (len(burst.addresses), len(burst.txids), len(burst.errors), messages,
                                  failed_write))

    code = node.stop(timeout=120)
    check(code != 0 or not failed_write, "the stop after a failed wallet write reported success")
    remove_fillers(disk)

    node.start(["-staking=0"])
    for address in burst.addresses:
        check(node.rpc("validateaddress", address).get("ismine"), "address %s returned, then lost" % address)
    for txid in burst.txids:
        check_equal(node.rpc("gettransaction", txid)["txid"], txid, "payment returned, then lost")
    check_equal(node.stop(), 0, "stop once the space is back")


if __name__ == "__main__":
    Scenario.main(run)
