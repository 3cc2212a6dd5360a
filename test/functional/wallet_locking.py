#!/usr/bin/env python3
"""Encrypting, unlocking and locking the wallet, its key pool and backups
through quorvella-cli on one node: the node stops after encryptwallet and
comes back encrypted; timed, staking-only and full unlocks; the passphrase
changed; and the error of every command in every encryption state."""

import os
import stat
import struct
import time

from cli import Cli, keys, value
from framework import Scenario, check, check_equal, wait_until

PASSPHRASE = "first words"
NEW_PASSPHRASE = "second words"
KEYPOOL = 3

LOCKED = "Error: Please enter the wallet passphrase with walletpassphrase first."
STAKING_ONLY = "Error: Wallet is unlocked for staking only."
WRONG_PASSPHRASE = "Error: The wallet passphrase entered was incorrect."
ALREADY_UNLOCKED = "Error: Wallet is already unlocked, use walletlock first if need to change unlock settings."
UNENCRYPTED = "Error: running with an unencrypted wallet, but %s was called."


def check_errors(cli, state, cases):
    """Each (command words, code, message) fails so in the wallet's state."""
    for words, code, message in cases:
        check_equal(cli.error(*words)[1], {"code": code, "message": message},
                    "%s in the state %s" % (" ".join(map(str, words)), state))


def check_backup(path, wallet_path):
    """An owner-only Berkeley DB B-tree file as long as the wallet's own."""
    mode = stat.S_IMODE(os.stat(path).st_mode)
    check_equal(oct(mode), oct(0o600), "the mode of " + path)
    with open(path, "rb") as backup:
        header = backup.read(16)
    check_equal(struct.unpack("<I", header[12:16])[0], 0x053162, "the B-tree magic of " + path)
    check_equal(os.path.getsize(path), os.path.getsize(wallet_path), "the size of " + path)


def run(scenario):
    node = scenario.add_node(["-keypool=%d" % KEYPOOL])
    node.start()
    cli = Cli(scenario, node)
    wallet_path = os.path.join(node.network_dir, "wallet.dat")
    address = cli.text("getnewaddress")

    info = cli.pairs("getinfo")
    check("unlocked_until" not in keys(info), "no unlock time for an unencrypted wallet: %r" % keys(info))
    check_errors(cli, "unencrypted", [
        (["walletpassphrase", PASSPHRASE, 60], -15, UNENCRYPTED % "walletpassphrase"),
        (["walletlock"], -15, UNENCRYPTED % "walletlock"),
        (["walletpassphrasechange", PASSPHRASE, NEW_PASSPHRASE], -15, UNENCRYPTED % "walletpassphrasechange"),
        (["backupwallet", wallet_path], -4, "Error: Wallet backup failed!"),
    ])

    # Backups into a directory (under the wallet's file name) and onto a file.
    backups = scenario.path("backups")
    os.makedirs(backups)
    check_equal(cli.text("backupwallet", backups), "", "backupwallet into a directory")
    check_backup(os.path.join(backups, "wallet.dat"), wallet_path)
    check_equal(cli.text("backupwallet", os.path.join(backups, "copy.dat")), "", "backupwallet onto a file")
    check_backup(os.path.join(backups, "copy.dat"), wallet_path)
    check_equal(sorted(os.listdir(backups)), ["copy.dat", "wallet.dat"], "only the two copies, no temporary file")

    check_equal(cli.text("encryptwallet", PASSPHRASE),
                "wallet encrypted; Quorvella server stopping, restart to run with encrypted wallet.  The keypool "
                "has been flushed, you need to make a new backup.", "encryptwallet")
    check_equal(node.wait_for_exit(), 0, "the node stops after encryptwallet")

    node.start()
    cli = Cli(scenario, node)
    info = cli.pairs("getinfo")
    check_equal(keys(info)[-2:], ["unlocked_until", "errors"], "getinfo of an encrypted wallet")
    check_equal(value(info, "unlocked_until"), 0, "locked after the restart")
    check_errors(cli, "locked", [
        (["encryptwallet", PASSPHRASE], -15, "Error: running with an encrypted wallet, but encryptwallet was called."),
        (["walletpassphrase", "wrong words", 60], -14, WRONG_PASSPHRASE),
        (["walletpassphrasechange", "wrong words", NEW_PASSPHRASE], -14, WRONG_PASSPHRASE),
        (["signmessage", address, "a message"], -13, LOCKED),
        (["keypoolrefill"], -13, LOCKED),
        (["sendtoaddress", address, "1"], -13, LOCKED),
        (["sendfrom", "", address, "1"], -13, LOCKED),
        (["sendmany", "", '{"%s": 1}' % address], -13, LOCKED),
    ])

    # Locked, the pool cannot be topped up: new addresses use it up.
    for _ in range(KEYPOOL + 2):
        code, out, err = cli.call("getnewaddress")
        if code != 0:
            break
    check_equal(cli.error("getnewaddress")[1],
                {"code": -12, "message": "Error: Keypool ran out, please call keypoolrefill first"},
                "getnewaddress with an empty pool")

    # A full unlock: a second one is refused, keypoolrefill fills the pool,
    # walletlock ends it.
    before = int(time.time())
    check_equal(cli.text("walletpassphrase", PASSPHRASE, 600), "", "walletpassphrase")
    until = value(cli.pairs("getinfo"), "unlocked_until")
    check(before + 600 <= until <= int(time.time()) + 600, "unlocked until %d, about 600 s after %d" % (until, before))
    check_errors(cli, "unlocked", [
        (["walletpassphrase", PASSPHRASE, 600], -17, ALREADY_UNLOCKED),
        (["keypoolrefill", -1], -8, "Invalid parameter, expected valid size"),
    ])
    check_equal(cli.text("keypoolrefill", KEYPOOL + 2), "", "keypoolrefill")
    # The wallet keeps one key beyond the size asked.
    check_equal(value(cli.pairs("getinfo"), "keypoolsize"), KEYPOOL + 3, "the pool after keypoolrefill")
    signature = cli.text("signmessage", address, "a message")
    check_equal(cli.text("verifymessage", address, signature, "a message"), "true", "the signature verifies")
    check_equal(cli.text("verifymessage", address, signature, "a massage"), "false", "a tampered message")
    check_equal(cli.text("walletlock"), "", "walletlock")
    check_equal(value(cli.pairs("getinfo"), "unlocked_until"), 0, "no unlock time after walletlock")
    check_errors(cli, "locked again", [(["signmessage", address, "a message"], -13, LOCKED)])

    # A timed unlock ends by itself.
    check_equal(cli.text("walletpassphrase", PASSPHRASE, 2), "", "walletpassphrase for 2 s")
    wait_until(lambda: value(cli.pairs("getinfo"), "unlocked_until") == 0, 60, "the wallet to relock")
    check_errors(cli, "relocked", [(["signmessage", address, "a message"], -13, LOCKED)])

    # Unlocked for staking only, nothing that needs the keys runs.
    check_equal(cli.text("walletpassphrase", PASSPHRASE, 600, "true"), "", "walletpassphrase for staking")
    check(value(cli.pairs("getinfo"), "unlocked_until") > 0, "a staking-only unlock has its time")
    check_errors(cli, "unlocked for staking only", [
        (["signmessage", address, "a message"], -13, STAKING_ONLY),
        (["keypoolrefill"], -13, STAKING_ONLY),
        (["sendfrom", "", address, "1"], -13, STAKING_ONLY),
        (["sendmany", "", '{"%s": 1}' % address], -13, STAKING_ONLY),
        (["walletpassphrase", PASSPHRASE, 600], -17, ALREADY_UNLOCKED),
    ])
    check_equal(cli.text("walletlock"), "", "walletlock after staking")

    # A new passphrase: the old one no longer unlocks.
    check_equal(cli.text("walletpassphrasechange", PASSPHRASE, NEW_PASSPHRASE), "", "walletpassphrasechange")
    check_errors(cli, "after the change", [(["walletpassphrase", PASSPHRASE, 600], -14, WRONG_PASSPHRASE)])
    check_equal(cli.text("walletpassphrase", NEW_PASSPHRASE, 600), "", "walletpassphrase with the new one")
    check(cli.text("signmessage", address, "a message"), "signing after the new unlock")
    check_equal(cli.text("walletlock"), "", "the last walletlock")
    check_equal(node.stop(), 0, "stop")

    # A stop while the top-up of a large pool runs and a relock is an hour
    # away: the node ends at once and cleanly, before its exit timer, and
    # keeps the keys the top-up wrote.
    for attempt in range(3):
        node.start(["-keypool=20000"])
        check_equal(cli.text("walletpassphrase", NEW_PASSPHRASE, 3600), "", "walletpassphrase before the stop")
        time.sleep(0.2 * attempt)
        stop_time = time.monotonic()
        check_equal(cli.text("stop"), "Quorvella server stopping", "stop during the top-up")
        check_equal(node.wait_for_exit(), 0, "exit code of a stop during the top-up")
        check(time.monotonic() - stop_time < 4, "the stop waited for the relock: %.1f s"
              % (time.monotonic() - stop_time))
    node.start()
    check(value(cli.pairs("getinfo"), "keypoolsize") > KEYPOOL, "the keys of the top-up were kept")
    check_equal(node.stop(), 0, "the last stop")


if __name__ == "__main__":
    Scenario.main(run)
