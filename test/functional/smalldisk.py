"""A small disk of the scenario's own: a tmpfs mounted on a node's data
directory, and a filler file that leaves a chosen amount of it free.

Mounting needs root (or a user namespace with its own mounts); where it
cannot be done, small_disk() says so and returns None, and the scenario
skips what needs a full disk."""

import os
import subprocess

# The free space below which the node refuses to write blocks or wallet
# records (chain/diskspace.h).
MIN_DISK_SPACE = 50 * 1024 * 1024


class SmallDisk:
    def __init__(self, path):
        self.path = path
        self.filler = os.path.join(path, "filler")

    def available(self):
        stat = os.statvfs(self.path)
        return stat.f_bavail * stat.f_frsize

    def leave_free(self, free_bytes):
        """Grows or shrinks the filler so that free_bytes stay available."""
        have = os.path.getsize(self.filler) if os.path.exists(self.filler) else 0
        size = max(0, have + self.available() - free_bytes)
        with open(self.filler, "ab") as f:
            f.truncate(0)
            chunk = b"\0" * (1 << 20)
            left = size
            while left > 0:
                f.write(chunk[:min(left, len(chunk))])
                left -= min(left, len(chunk))

    def free_filler(self):
        if os.path.exists(self.filler):
            os.remove(self.filler)

    def unmount(self):
        subprocess.run(["umount", "-l", self.path], capture_output=True)


def small_disk(path, size_bytes):
    """Mounts a tmpfs of size_bytes on path (which must exist); a SmallDisk,
    or None when this process cannot mount one."""
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d,mode=0700" % size_bytes, "tmpfs", path],
                            capture_output=True, text=True)
    if result.returncode != 0:
        print("cannot mount a small disk (%s): its part of the scenario is skipped" % result.stderr.strip())
        return None
    return SmallDisk(path)
