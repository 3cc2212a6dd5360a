#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds, and runs the program or the tests.
#   ./build.sh run    install what is missing, build, start the wallet
#   ./build.sh test   install what is missing (and the test tools), build, run every test
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-run}
build=${BUILD_DIR:-build}
jobs=$(nproc)

case "$mode" in
  run)  ./contrib/install-deps.sh ;;
  test) ./contrib/install-deps.sh --test ;;
  *)    echo "usage: $0 run|test" >&2; exit 2 ;;
esac

export CCACHE_DIR=${CCACHE_DIR:-$PWD/.ccache}
cmake -S . -B "$build" -G Ninja ${CMAKE_ARGS:-}
cmake --build "$build" -j "$jobs"

if [ "$mode" = test ]; then
  # Independent cross-check tools, used by the tests only.
  # The exact versions of the lock file (npm ci installs nothing else).
  if [ ! -d "$build/xcheck/node_modules" ] || [ test/xcheck/package-lock.json -nt "$build/xcheck/node_modules" ] ||
     [ test/xcheck/package.json -nt "$build/xcheck/node_modules" ]; then
    mkdir -p "$build/xcheck"
    cp test/xcheck/package.json test/xcheck/package-lock.json "$build/xcheck/"
    (cd "$build/xcheck" && npm ci --no-audit --no-fund --silent)
    touch "$build/xcheck/node_modules"
  fi
  cd "$build"
  exec ctest --output-on-failure -j "$jobs" --timeout 600
fi

echo "The wallet program is not built yet: this command installs the dependencies and builds the libraries, tests and benchmarks."
