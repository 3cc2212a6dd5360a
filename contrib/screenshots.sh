#!/usr/bin/env bash
# Saves a PNG of every window of Quorvella-qt into the folder, taken on a
# private virtual display (Xvfb, openbox) with the fixture chain and wallet
# (test/functional/gui_screenshots.py); the build folder is build/ unless
# BUILD_DIR names another.
#   contrib/screenshots.sh <folder>
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 <folder>" >&2; exit 2; }
root="$(cd "$(dirname "$0")/.." && pwd)"
exec python3 "$root/test/functional/gui_screenshots.py" --build "${BUILD_DIR:-$root/build}" --out "$1"
