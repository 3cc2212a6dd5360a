#!/usr/bin/env python3
"""Writes again the table of the first nonces the test chains mine
(src/test/data/minednonces.dat, read by src/test/chain/minednonces.h).

Runs the tests of the layers that build chains through ctest (each test in a
process of its own, as the CI runs them) with QUORVELLA_RECORD_MINED set, so
that every block is mined from 0 and recorded; then merges the records,
sorted by key and without duplicates, into the table.

  contrib/record-mined-nonces.py [--build build] [-j 3]
"""
import argparse
import os
import pathlib
import struct
import subprocess
import sys
import tempfile

LAYERS = ("chain", "wallet", "node", "rpc", "qt")
ROOT = pathlib.Path(__file__).resolve().parent.parent
TABLE = ROOT / "src" / "test" / "data" / "minednonces.dat"


def read_records(directory):
    nonces = {}
    for path in sorted(pathlib.Path(directory).glob("mined-*.txt")):
        for number, line in enumerate(path.read_text(encoding="ascii").splitlines(), 1):
            key_hex, nonce_hex = line.split()
            key, nonce = int(key_hex, 16), int(nonce_hex, 16)
            if nonces.setdefault(key, nonce) != nonce:
                sys.exit(f"{path}:{number}: key {key_hex} mined to two nonces")
    return nonces


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the build directory (default: build)")
    parser.add_argument("-j", "--jobs", default="3", help="ctest's parallel jobs (default: 3)")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="mined-nonces-") as directory:
        labels = "^(" + "|".join(LAYERS) + ")$"
        run = subprocess.run(["ctest", "--test-dir", args.build, "-L", labels, "-j", args.jobs,
                              "--output-on-failure"],
                             env={**os.environ, "QUORVELLA_RECORD_MINED": directory})
        nonces = read_records(directory)
    if not nonces:
        sys.exit("no test mined a block: is the build there?")
    TABLE.write_bytes(b"".join(struct.pack("<QI", key, nonces[key]) for key in sorted(nonces)))
    print(f"{TABLE.relative_to(ROOT)}: {len(nonces)} nonces, {TABLE.stat().st_size} bytes")
    if run.returncode != 0:
        sys.exit("some tests failed; the nonces they mined are in the table all the same")


if __name__ == "__main__":
    main()
