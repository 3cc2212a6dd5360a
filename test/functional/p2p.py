"""A scripted peer: a socket to a real node on which the test writes framed
messages of the peer protocol byte by byte as it likes (well formed or not)
and reads what the node answers.

    peer = ScriptedPeer(node.port)
    peer.handshake()
    peer.send("addr", addr_payload([...]))
    peer.sync()       # a "ping" answered: every message before it was handled

Hashes are given as the RPC commands show them (hexadecimal, most
significant byte first) and travel least significant byte first."""

import hashlib
import ipaddress
import secrets
import socket
import struct
import time

from framework import TestFailure, check, node_time

MESSAGE_START = bytes.fromhex("b2c4d1a3")
PROTOCOL_VERSION = 60013
HEADER_SIZE = 24
INV_TX = 1
INV_BLOCK = 2
SUBVERSION = b"/scripted:1.0/"


def double_sha256(data):
    return hashlib.sha256(hashlib.sha256(data).digest()).digest()


def header(command, size, checksum):
    """A message header: start bytes, the command padded to 12 bytes, the
    payload size and checksum."""
    return MESSAGE_START + command.encode().ljust(12, b"\0") + struct.pack("<I", size) + checksum


def frame(command, payload=b""):
    return header(command, len(payload), double_sha256(payload)[:4]) + payload


def compact_size(n):
    if n < 253:
        return bytes([n])
    if n <= 0xFFFF:
        return b"\xfd" + struct.pack("<H", n)
    if n <= 0xFFFFFFFF:
        return b"\xfe" + struct.pack("<I", n)
    return b"\xff" + struct.pack("<Q", n)


def var_bytes(data):
    return compact_size(len(data)) + data


def hash_bytes(text):
    """A hash as the RPC commands show it, in its wire order."""
    return bytes.fromhex(text)[::-1]


def address(host, port, services=1, timestamp=None):
    """A network address: with its time (as in "addr") when one is given, as
    in "version" without."""
    ip = ipaddress.ip_address(host)
    raw = ip.packed if ip.version == 6 else b"\0" * 10 + b"\xff\xff" + ip.packed
    fields = struct.pack("<Q", services) + raw + struct.pack(">H", port)
    return fields if timestamp is None else struct.pack("<I", timestamp) + fields


def version_payload(version=PROTOCOL_VERSION, nonce=None, subversion=SUBVERSION, height=0, services=1):
    """A whole "version": the node at 0.0.0.0, the peer at 0.0.0.0."""
    return (struct.pack("<iQq", version, services, node_time()) + address("0.0.0.0", 0) +
            address("0.0.0.0", 0) + struct.pack("<Q", nonce if nonce is not None else secrets.randbits(63) + 2) +
            var_bytes(subversion) + struct.pack("<i", height))


def vector(items):
    return compact_size(len(items)) + b"".join(items)


def inv_payload(items):
    """An "inv" or "getdata" of (type, hash text) items."""
    return vector([struct.pack("<i", kind) + hash_bytes(h) for kind, h in items])


def addr_payload(hosts, timestamp=None, port=8333):
    stamp = node_time() if timestamp is None else timestamp
    return vector([address(host, port, timestamp=stamp) for host in hosts])


def locator_payload(hashes, stop=None):
    """A "getblocks" or "getheaders": the locator (its version, then its
    hashes) and the stop hash (none: 0)."""
    return (struct.pack("<i", PROTOCOL_VERSION) + vector([hash_bytes(h) for h in hashes]) +
            (hash_bytes(stop) if stop else b"\0" * 32))


def read_compact_size(data, offset):
    first = data[offset]
    if first < 253:
        return first, offset + 1
    width = {253: 2, 254: 4, 255: 8}[first]
    return int.from_bytes(data[offset + 1:offset + 1 + width], "little"), offset + 1 + width


def inventory_of(payload):
    """The (type, hash text) items of an "inv"."""
    count, offset = read_compact_size(payload, 0)
    items = []
    for _ in range(count):
        kind = struct.unpack_from("<i", payload, offset)[0]
        items.append((kind, payload[offset + 4:offset + 36][::-1].hex()))
        offset += 36
    return items


class ScriptedPeer:
    """One connection to a node, from source_host when given (an address of
    this machine's own)."""

    def __init__(self, port, host="127.0.0.1", source_host=None, timeout=30):
        self.timeout = timeout
        self.sock = socket.create_connection((host, port), timeout,
                                             source_address=(source_host, 0) if source_host else None)
        self.buffer = b""
        self.received = []   # (command, payload) that no wait asked for

    def send_bytes(self, data):
        self.sock.sendall(data)

    def send(self, command, payload=b""):
        self.send_bytes(frame(command, payload))

    def _fill(self, deadline):
        """Adds what arrives before the deadline to the buffer."""
        self.sock.settimeout(max(0.01, deadline - time.monotonic()))
        try:
            data = self.sock.recv(1 << 16)
        except socket.timeout:
            return
        if not data:
            raise ConnectionError("the node closed the connection")
        self.buffer += data

    def receive(self, timeout=None):
        """The next message the node sent: (command, payload)."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            if len(self.buffer) >= HEADER_SIZE:
                check(self.buffer[:4] == MESSAGE_START, "the node's message begins with the start bytes")
                command = self.buffer[4:16].rstrip(b"\0").decode()
                size, = struct.unpack_from("<I", self.buffer, 16)
                if len(self.buffer) >= HEADER_SIZE + size:
                    payload = self.buffer[HEADER_SIZE:HEADER_SIZE + size]
                    check(double_sha256(payload)[:4] == self.buffer[20:24], "the checksum of the node's %r" % command)
                    self.buffer = self.buffer[HEADER_SIZE + size:]
                    return command, payload
            if time.monotonic() > deadline:
                raise TestFailure("no whole message from the node within %s s" % (timeout or self.timeout))
            self._fill(deadline)

    def wait_for(self, command, accept=lambda payload: True, timeout=None):
        """The payload of the first such message that accept takes; the
        others are kept in received."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            got, payload = self.receive(max(0.01, deadline - time.monotonic()))
            if got == command and accept(payload):
                return payload
            self.received.append((got, payload))

    def handshake(self, **version):
        """Our "version" (version_payload's arguments), the node's "version"
        (kept in node_version) and "verack", our "verack"."""
        self.send("version", version_payload(**version))
        self.node_version = self.wait_for("version")
        self.wait_for("verack")
        self.send("verack")

    def sync(self, timeout=None):
        """Sends a "ping" and waits for its "pong": the node handles one
        peer's messages in order, so every earlier one is done."""
        nonce = secrets.randbits(64)
        self.send("ping", struct.pack("<Q", nonce))
        self.wait_for("pong", lambda payload: payload == struct.pack("<Q", nonce), timeout)

    def closed_by_node(self, timeout=None):
        """Whether the node closes the connection within the time (whatever
        it still sends before is read and dropped)."""
        deadline = time.monotonic() + (timeout or self.timeout)
        try:
            while time.monotonic() < deadline:
                self._fill(deadline)
                self.buffer = b""
        except (ConnectionError, OSError):
            return True
        return False

    def close(self):
        self.sock.close()
