#!/usr/bin/env bash
# Saves a PNG of every window of Quorvella-qt into the folder, taken on a
# private virtual display (Xvfb, openbox, a trayer system tray) with the
# fixture chain and wallet and a fixture peer: the splash, the main window
# on the fixture chain, then synced and staking, the about box, the pages
# over the fixture wallet's history (overview, history, transaction
# details, receiving addresses, address editor, QR code, address book), the
# send page with two recipients and its confirmation box, the coin control
# dialog in both modes, the tray menu, the sign and verify tabs, every
# options tab, the debug window with a console reply, the passphrase dialog
# in each mode, a new node's window while it syncs, the usage box and the
# missing data directory's box (test/functional/gui_screenshots.py); the
# build folder is build/ unless BUILD_DIR names another.
#   contrib/screenshots.sh <folder>
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 <folder>" >&2; exit 2; }
root="$(cd "$(dirname "$0")/.." && pwd)"
exec python3 "$root/test/functional/gui_screenshots.py" --build "${BUILD_DIR:-$root/build}" --out "$1"
