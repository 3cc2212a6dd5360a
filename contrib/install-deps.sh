#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only those that are missing.
# Safe to run again: with everything present it installs nothing and asks apt nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qtbase5-dev qttools5-dev qttools5-dev-tools
  libboost1.81-dev libboost-filesystem1.81-dev libboost-system1.81-dev libboost-thread1.81-dev
  libboost-chrono1.81-dev libboost-iostreams1.81-dev libboost-program-options1.81-dev
  libboost-date-time1.81-dev libboost-json1.81-dev
  libssl-dev openssl libsecp256k1-dev libdb5.3++-dev db5.3-util libleveldb-dev libsnappy-dev
  libminiupnpc-dev libqrencode-dev rapidjson-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  qt5-image-formats-plugins
  # xdpyinfo: ./build.sh run asks whether the display answers.
  x11-utils
)
# Test-only tools: cross-checks against code nobody here wrote.
if [ "${1:-}" = "--test" ]; then
  packages+=(clang libclang-rt-14-dev locales curl python3)
  # A SOCKS 5 server for the proxy tests, started by them on 127.0.0.1.
  packages+=(microsocks)
  # The GUI driven as a person would: a window manager, synthetic input,
  # screenshots, text and QR codes read back from them, and the windows'
  # state (xwininfo, xprop), and a system tray for the tray icon.
  packages+=(openbox xdotool imagemagick tesseract-ocr tesseract-ocr-eng zbar-tools trayer python3-tk)
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests write numbers under a decimal-comma locale.
if [ "${1:-}" = "--test" ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "Generating the locale de_DE.UTF-8"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
