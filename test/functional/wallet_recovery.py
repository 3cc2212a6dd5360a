#!/usr/bin/env python3
"""The wallet at the start-up: "-rescan" finds the fixture key's coins, a
damaged wallet file is salvaged (all records, or with "-salvagewallet" its
keys), a file that cannot be salvaged, one whose salvage meets errors (kept
as it was, the records read beside it) and a refused downgrade end the
start-up with their messages after stopping in order."""

import os
import struct

from framework import FIXTURE_CHAIN, Scenario, check, check_equal


# The serialized record types other than "tx", as they begin the keys.
OTHER_RECORDS = [bytes([len(t)]) + t for t in (b"key", b"wkey", b"ckey", b"mkey", b"keymeta", b"pool",
                                                b"defaultkey", b"name", b"version", b"minversion")]


# The page types of a btree's internal and leaf pages.
INTERNAL_PAGE, LEAF_PAGE = 3, 5


def clear_unused_space(data, page_size):
    """Zeroes the unused middle of every btree page, between its index and
    its items. Berkeley DB writes there whatever its cache buffer held
    before (old records, freed memory: it differs from run to run), and the
    aggressive salvage reads that space for lost records, so that now and
    then a stray pattern there made the salvage meet errors of its own. The
    database reads the same afterwards."""
    for start in range(page_size, len(data), page_size):
        if data[start + 25] in (INTERNAL_PAGE, LEAF_PAGE):
            entries, items_offset = struct.unpack_from("<HH", data, start + 20)
            index_end = start + 26 + 2 * entries
            if index_end < start + items_offset <= start + page_size:
                data[index_end:start + items_offset] = bytes(start + items_offset - index_end)


def damage_a_leaf_page(path):
    """Overwrites the second half of a leaf page of the Berkeley DB wallet
    file, where its records lie, choosing one that holds transactions only:
    the keys survive whatever the salvage makes of the page. The damage is
    the file's only fault: the unused space of its pages is cleared first."""
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        page_size = struct.unpack_from("<I", data, 20)[0]
        check(512 <= page_size <= 65536, "a page size of %d" % page_size)
        clear_unused_space(data, page_size)
        for start in range(len(data) - page_size, page_size - 1, -page_size):
            page = data[start:start + page_size]
            if page[25] == LEAF_PAGE and b"\x02tx" in page and not any(t in page for t in OTHER_RECORDS):
                data[start + page_size // 2:start + page_size] = b"\xff" * (page_size // 2)
                f.seek(0)
                f.write(data)
                return
    raise AssertionError("no leaf page to damage in " + path)


def overstate_a_leaf_page(path):
    """Makes the first leaf page of the Berkeley DB file claim more items
    than a page holds: salvage still reads every record, but reports
    errors."""
    with open(path, "r+b") as f:
        data = f.read()
        page_size = struct.unpack_from("<I", data, 20)[0]
        for start in range(page_size, len(data), page_size):
            if data[start + 25] == LEAF_PAGE:
                f.seek(start + 20)
                f.write(struct.pack("<H", 4000))
                return
    raise AssertionError("no leaf page in " + path)


def run(scenario):
    node = scenario.add_node()
    check_equal(node.run(["-loadblock=" + FIXTURE_CHAIN])[0], 0, "the fixture chain imported")
    scenario.make_fixture_wallet(node, "fixture.dat")
    wallet = os.path.join(node.network_dir, "fixture.dat")

    # Without "-rescan" the new wallet knows no coin; with it, all 2,999.
    node.start(["-wallet=fixture.dat"])
    check("Rescanning" not in node.log_text() and "mapWallet.size() = 0\n" in node.log_text(), "no rescan")
    check_equal(node.stop(), 0, "stop")
    node.start(["-wallet=fixture.dat", "-rescan"])
    check("Rescanning last 2999 blocks (from block 0)...\n" in node.log_text(), "the rescan from the genesis")
    check("mapWallet.size() = 2999\n" in node.log_text(), "every coin of the fixture key found")
    check_equal(node.stop(), 0, "stop after the rescan")
    node.start(["-wallet=fixture.dat"])
    check("Rescanning" not in node.log_text() and "mapWallet.size() = 2999\n" in node.log_text(),
          "the coins kept in the file")
    check_equal(node.stop(), 0, "stop")

    # A damaged file that does not verify is salvaged with all it still holds.
    damage_a_leaf_page(wallet)
    node.start(["-wallet=fixture.dat"])
    with open(node.stderr_path) as err:
        check("Quorvella: Warning: wallet.dat corrupt, data salvaged! Original wallet.dat saved as "
              "wallet.{timestamp}.bak in %s;" % node.network_dir in err.read(), "the salvage warning")
    check(any(name.startswith("wallet.") and name.endswith(".bak") for name in os.listdir(node.network_dir)),
          "the damaged file kept as a backup")
    check_equal(node.stop(), 0, "stop after the salvage")

    # "-salvagewallet": only the keys come back, and the rescan it implies
    # finds the coins again.
    damage_a_leaf_page(wallet)
    node.start(["-wallet=fixture.dat", "-salvagewallet"])
    log = node.log_text()
    check("Salvage(aggressive) found" in log, "the keys salvaged")
    check("Rescanning last 2999 blocks (from block 0)...\n" in log, "the rescan of -salvagewallet")
    check("mapWallet.size() = 2999\n" in log, "its coins found again")
    check_equal(node.stop(), 0, "stop after -salvagewallet")

    # A file that is no database at all cannot be salvaged.
    with open(os.path.join(node.network_dir, "garbage.dat"), "wb") as garbage:
        garbage.write(os.urandom(16384))
    code, _, err = node.run(["-wallet=garbage.dat"])
    check_equal(code, 1, "a wallet that cannot be salvaged")
    check("Quorvella: wallet.dat corrupt, salvage failed: garbage.dat in %s is left as it was\n"
          % node.network_dir in err, err)

    # A salvage that meets errors keeps the file as it was, each time, and
    # says where the records it read are.
    # (A file of its own: a byte copy of another file of the environment
    # would share that file's id, and Berkeley DB would read the other's
    # cached pages for it.)
    scenario.make_fixture_wallet(node, "errors.dat")
    errors = os.path.join(node.network_dir, "errors.dat")
    overstate_a_leaf_page(errors)
    with open(errors, "rb") as f:
        damaged = f.read()
    for attempt in range(2):
        code, _, err = node.run(["-wallet=errors.dat"])
        check_equal(code, 1, "a salvage that met errors, attempt %d" % attempt)
        check("Quorvella: wallet.dat corrupt, salvage failed: errors.dat in %s is left as it was; the records "
              "the salvage could read are in errors.dat.salvaged\n" % node.network_dir in err, err)
        with open(errors, "rb") as f:
            check(f.read() == damaged, "the damaged file kept as it was, attempt %d" % attempt)
        check(os.path.exists(errors + ".salvaged"), "the salvaged records beside it")

    # A ceiling below the wallet's format: shown once the node ran, then the
    # node stops in order.
    code, _, err = node.run(["-wallet=fixture.dat", "-upgradewallet=10500"])
    check_equal(code, 1, "a refused downgrade")
    check("Quorvella: Cannot downgrade wallet\n" in err, err)
    log = node.log_text()
    check(log.index("Done loading\n") < log.index("Quorvella: Cannot downgrade wallet"), "shown after Done loading")
    check("StopNode()\n" in log and "Flush(true)\n" in log, "stopped in order")
    node.start(["-wallet=fixture.dat"])
    check_equal(node.stop(), 0, "the wallet still loads")


if __name__ == "__main__":
    Scenario.main(run)
