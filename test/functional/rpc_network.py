#!/usr/bin/env python3
"""The network commands between two nodes: getconnectioncount and
getpeerinfo on both ends of one connection, and sendalert with an alert key
this script makes ("-alertpubkey" on both nodes). An alert sent on one node
shows in the other's getinfo "errors" and runs its "-alertnotify" command
with the text made safe; one signed with another key is refused; a later
alert cancels it and, above priority 1000, puts both nodes in safe mode; a
node that restarts gets the alert in force again from its peer."""

import os
import secrets

from framework import RpcError, Scenario, check, check_equal, wait_until

# secp256k1
P = 2 ** 256 - 2 ** 32 - 977
N = 0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEBAAEDCE6AF48A03BBFD25E8CD0364141
G = (0x79BE667EF9DCBBAC55A06295CE870B07029BFCDB2DCE28D959F2815B16F81798,
     0x483ADA7726A3C4655DA4FBFC0E1108A8FD17B448A68554199C47D08FFB10D4B8)


def point_add(a, b):
    if a is None:
        return b
    if b is None:
        return a
    if a[0] == b[0] and (a[1] + b[1]) % P == 0:
        return None
    if a == b:
        slope = 3 * a[0] * a[0] * pow(2 * a[1], -1, P) % P
    else:
        slope = (b[1] - a[1]) * pow(b[0] - a[0], -1, P) % P
    x = (slope * slope - a[0] - b[0]) % P
    return x, (slope * (a[0] - x) - a[1]) % P


def public_point(secret):
    result, addend = None, G
    while secret:
        if secret & 1:
            result = point_add(result, addend)
        addend = point_add(addend, addend)
        secret >>= 1
    return result


class AlertKey:
    """A fresh secp256k1 key: its public key in the 65-byte octet form and
    its private key in DER (SEC 1 ECPrivateKey, the curve by name), both as
    hex, the forms "-alertpubkey" and sendalert take."""

    def __init__(self):
        secret = secrets.randbelow(N - 1) + 1
        x, y = public_point(secret)
        octets = b"\x04" + x.to_bytes(32, "big") + y.to_bytes(32, "big")
        self.public_hex = octets.hex()
        der = (b"\x02\x01\x01" + b"\x04\x20" + secret.to_bytes(32, "big") +
               b"\xa0\x07\x06\x05\x2b\x81\x04\x00\x0a" + b"\xa1\x44\x03\x42\x00" + octets)
        self.private_hex = (b"\x30" + bytes([len(der)]) + der).hex()


def rpc_error(node, *params):
    try:
        result = node.rpc(*params)
    except RpcError as error:
        return error.error
    raise AssertionError("%s succeeded: %r" % (params[0], result))


def run(scenario):
    key = AlertKey()
    notified = scenario.path("alertnotify.txt")
    first = scenario.add_node(["-listen", "-alertpubkey=" + key.public_hex])
    second = scenario.add_node(["-alertpubkey=" + key.public_hex, "-alertnotify=echo %s >> " + notified],
                               connect=["127.0.0.1:%d" % first.port])
    first.start()
    second.start()

    # One connection, seen from both ends.
    wait_until(lambda: first.rpc("getconnectioncount") == 1, 60, "the second node's connection")
    check_equal(second.rpc("getconnectioncount"), 1, "the second node's peers")
    wait_until(lambda: all(peer["version"] for node in (first, second) for peer in node.rpc("getpeerinfo")), 60,
               "both handshakes")
    for node, inbound in ((first, True), (second, False)):
        peers = node.rpc("getpeerinfo")
        check_equal(len(peers), 1, "one peer of %s" % node.name)
        peer = peers[0]
        check_equal(list(peer), ["addr", "services", "lastsend", "lastrecv", "conntime", "version", "subver",
                                 "inbound", "startingheight", "banscore"], "the keys in order")
        check_equal((peer["services"], peer["version"], peer["inbound"], peer["startingheight"], peer["banscore"]),
                    ("00000001", 60013, inbound, 0, 0), "the peer of %s" % node.name)
        check(peer["subver"].startswith("/Quorvella:"), "the sub-version %r" % peer["subver"])
    check_equal(first.rpc("getpeerinfo")[0]["addr"].split(":")[0], "127.0.0.1", "the inbound peer's address")
    check_equal(second.rpc("getpeerinfo")[0]["addr"], "127.0.0.1:%d" % first.port, "the outbound peer's address")

    # An alert for every version, below safe mode's priority; the quote
    # marks do not reach the notify command, the other characters do.
    text = "Upgrade 'now'; see /notes?v=2 @ once."
    sent = first.rpc("sendalert", text, key.private_hex, 0, 99999999, 500, 1)
    check_equal(sent, {"strStatusBar": text, "nVersion": 60013, "nMinVer": 0, "nMaxVer": 99999999,
                       "nPriority": 500, "nID": 1}, "the alert sent")
    check_equal(list(sent), ["strStatusBar", "nVersion", "nMinVer", "nMaxVer", "nPriority", "nID"],
                "no nCancel when none is given")
    check_equal(first.rpc("getinfo")["errors"], text, "the alert on the sending node")
    wait_until(lambda: second.rpc("getinfo")["errors"] == text, 60, "the alert at the second node")
    wait_until(lambda: os.path.exists(notified) and open(notified).read().endswith("\n"), 60, "the notify command")
    check_equal(open(notified).read(), "Upgrade now; see /notes?v2 @ once.\n", "the text the command got")

    # Another key signs, but the nodes check against theirs.
    other = AlertKey()
    check_equal(rpc_error(first, "sendalert", "forged", other.private_hex, 0, 99999999, 5000, 7),
                {"code": -1, "message": "Failed to process alert.\n"}, "an alert of another key")

    # The second alert cancels the first; above priority 1000 it puts the
    # nodes in safe mode, where sends and sendalert are refused.
    urgent = "Stop sending"
    sent = first.rpc("sendalert", urgent, key.private_hex, 0, 99999999, 2000, 2, 1)
    check_equal((sent["nID"], sent["nCancel"]), (2, 1), "the cancelling alert")
    wait_until(lambda: second.rpc("getinfo")["errors"] == urgent, 60, "the cancelling alert at the second node")
    check_equal(rpc_error(second, "sendtoaddress", second.rpc("getnewaddress"), 1),
                {"code": -2, "message": "Safe mode: " + urgent}, "a send in safe mode")
    check_equal(rpc_error(first, "sendalert", text, key.private_hex, 0, 99999999, 500, 1),
                {"code": -2, "message": "Safe mode: " + urgent}, "sendalert in safe mode")
    wait_until(lambda: len(open(notified).read().splitlines()) == 2, 60, "the second notice")
    check_equal(open(notified).read().splitlines(), ["Upgrade now; see /notes?v2 @ once.", urgent],
                "one notice per alert")

    # Alerts live in memory only: the restarted node hears the one in force
    # from its peer after the handshake.
    check_equal(second.stop(), 0, "the second node stops")
    second.start()
    wait_until(lambda: second.rpc("getinfo")["errors"] == urgent, 60, "the alert in force after the restart")
    check_equal(second.stop(), 0, "the second node stops again")
    check_equal(first.stop(), 0, "the first node stops")


if __name__ == "__main__":
    Scenario.main(run)
