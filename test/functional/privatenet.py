"""A network of the scenario's own: the script's process moves into a new
network namespace (with a user namespace of its own where it is not
privileged) whose loopback interface is up and carries the test's host
addresses, so nodes and scripted peers can connect from addresses that are
not loopback (loopback peers are never banned). Every node the scenario
starts afterwards inherits the namespace; it goes when the last of them
ends, and nothing in it can reach beyond it.

Call enter() before the first node starts and before any thread does (a
process with threads cannot get a user namespace)."""

import ctypes
import fcntl
import os
import socket
import struct

CLONE_NEWNET = 0x40000000
CLONE_NEWUSER = 0x10000000
SIOCGIFFLAGS = 0x8913
SIOCSIFFLAGS = 0x8914
SIOCSIFADDR = 0x8916
IFF_UP = 0x1


class Unavailable(Exception):
    """The namespace or its addresses cannot be made here."""


def _unshare(flags):
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(flags) != 0:
        return os.strerror(ctypes.get_errno())
    return None


def _write(path, text):
    with open(path, "w") as f:
        f.write(text)


def _enter_namespace():
    uid, gid = os.getuid(), os.getgid()
    if _unshare(CLONE_NEWNET) is None:
        return
    error = _unshare(CLONE_NEWUSER | CLONE_NEWNET)
    if error is not None:
        raise Unavailable("unshare: " + error)
    try:
        _write("/proc/self/setgroups", "deny")
    except OSError:
        pass
    try:
        _write("/proc/self/uid_map", "0 %d 1" % uid)
        _write("/proc/self/gid_map", "0 %d 1" % gid)
    except OSError as e:
        raise Unavailable("user namespace map: %s" % e)


def enter(hosts):
    """Moves this process into a new network namespace whose loopback
    interface is up and also carries the IPv4 addresses hosts (aliases lo:1,
    lo:2, ...). Raises Unavailable with the reason where that cannot be done."""
    _enter_namespace()
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
        try:
            request = struct.pack("16sH14x", b"lo", 0)
            flags = struct.unpack_from("16sH", fcntl.ioctl(sock, SIOCGIFFLAGS, request))[1]
            fcntl.ioctl(sock, SIOCSIFFLAGS, struct.pack("16sH14x", b"lo", flags | IFF_UP))
        except OSError as e:
            raise Unavailable("loopback up: %s" % e)
        for n, host in enumerate(hosts, 1):
            request = struct.pack("16sHH4s8x", b"lo:%d" % n, socket.AF_INET, 0, socket.inet_aton(host))
            try:
                fcntl.ioctl(sock, SIOCSIFADDR, request)
            except OSError as e:
                raise Unavailable("address %s: %s" % (host, e))
