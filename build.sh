#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds, and runs the program or the tests.
#   ./build.sh run [gui|daemon]
#                     install what is missing, build, then run a node that never reaches beyond this
#                     machine until Ctrl-C or its window closes (test network, data directory
#                     build/node): Quorvella-qt when a display is reachable ($DISPLAY), else
#                     quorvellad; "gui" or "daemon" chooses one explicitly
#   ./build.sh test   install what is missing (and the test tools), then every check: the layer
#                     check; every test in build/ (gcc); every test again in build-sanitize/
#                     (clang with AddressSanitizer and UndefinedBehaviorSanitizer); the tests of
#                     the layers that run threads (tsan_layers) and the end-to-end scenarios but
#                     the GUI ones (and tsan_skipped_scenarios) again in build-tsan/ (clang with
#                     ThreadSanitizer); every fuzz target for 30 s, one per core at a time.
#                     Any failure, sanitizer report or fuzz finding fails it.
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-run}
build=${BUILD_DIR:-build}
jobs=$(nproc)
# The layers whose tests also run under ThreadSanitizer: those that run threads.
tsan_layers=(chain wallet net node rpc)
# The programs the end-to-end scenarios start, built in build-tsan/ as well. The
# scenarios run there too, but not the GUI ones: Qt is not built with
# ThreadSanitizer, so it cannot see Qt's own locking and its reports would be
# about Qt.
tsan_programs=(quorvellad quorvella-cli quorvella-fixturewallet quorvella-solvework quorvella_testclock)
# Left out there as well: the SIGKILL loops over one node's import or wallet
# writes. They test what a killed node's files hold, with no second thread of
# interest, and are the longest scenarios under ThreadSanitizer (100-150 s
# each, about half the phase's work); on a loaded machine a restart of theirs
# overran the 120 s a start may take. restart_crash, whose kills hit two
# syncing nodes, still runs.
tsan_skipped_scenarios=(crash_import crash_wallet crash_import_wallet crash_import_wallet_kept)
export CCACHE_DIR=${CCACHE_DIR:-$PWD/.ccache}

# Configures and builds one build folder: build_in FOLDER [cmake arguments...]
build_in() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja ${CMAKE_ARGS:-} "$@"
  cmake --build "$dir" -j "$jobs"
}

# Runs every test of one build folder, with the cross-check tools beside it.
test_in() {
  local dir=$1
  # Independent cross-check tools, used by the tests only: the exact versions of the lock file.
  if [ ! -d "$dir/xcheck/node_modules" ] || [ test/xcheck/package-lock.json -nt "$dir/xcheck/node_modules" ] ||
     [ test/xcheck/package.json -nt "$dir/xcheck/node_modules" ]; then
    mkdir -p "$dir/xcheck"
    cp test/xcheck/package.json test/xcheck/package-lock.json "$dir/xcheck/"
    (cd "$dir/xcheck" && npm ci --no-audit --no-fund --silent)
    touch "$dir/xcheck/node_modules"
  fi
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

# Whether the X display in $DISPLAY answers.
display_reachable() {
  [ -n "${DISPLAY:-}" ] && command -v xdpyinfo >/dev/null 2>&1 && xdpyinfo >/dev/null 2>&1
}

case "$mode" in
  run)
    program=${2:-}
    if [ -z "$program" ]; then
      if display_reachable; then program=gui; else program=daemon; fi
    fi
    case "$program" in
      gui|daemon) ;;
      *) echo "usage: $0 run [gui|daemon]" >&2; exit 2 ;;
    esac
    ./contrib/install-deps.sh
    build_in "$build"
    node_dir="$build/node"
    conf="$node_dir/Quorvella.conf"
    mkdir -p "$node_dir"
    if [ ! -f "$conf" ]; then
      password=$(od -An -N24 -tx1 /dev/urandom | tr -d ' \n')
      (umask 077 && cat > "$conf" <<EOF
# Written by ./build.sh run: a node on the test network that never reaches
# beyond this machine. It does not listen, connects to no peer (no seed
# lookups, no IRC, no "-connect" or "-addnode"), maps no port (UPnP) and
# looks up no host name; its RPC server takes connections from this machine
# only, with the password below.
testnet=1
listen=0
dnsseed=0
irc=0
upnp=0
discover=0
dns=0
server=1
rpcuser=quorvella
rpcpassword=$password
EOF
      )
    fi
    if [ "$program" = gui ]; then
      echo "Running $build/Quorvella-qt on the test network on display $DISPLAY until its window closes;"
      echo "data directory $node_dir, configuration $conf, log $node_dir/testnet/debug.log."
      exec "$build/Quorvella-qt" -datadir="$node_dir"
    fi
    echo "Running $build/quorvellad on the test network until Ctrl-C; data directory $node_dir,"
    echo "configuration $conf, log $node_dir/testnet/debug.log."
    exec "$build/quorvellad" -datadir="$node_dir"
    ;;
  test)
    ./contrib/install-deps.sh --test
    contrib/check-layers.sh
    build_in "$build"
    test_in "$build"
    sanitize=${SANITIZE_BUILD_DIR:-build-sanitize}
    CC=clang CXX=clang++ build_in "$sanitize" -DQUORVELLA_FUZZ=ON -DQUORVELLA_BENCH=OFF
    test_in "$sanitize"
    tsan=${TSAN_BUILD_DIR:-build-tsan}
    CC=clang CXX=clang++ cmake -S . -B "$tsan" -G Ninja ${CMAKE_ARGS:-} -DQUORVELLA_TSAN=ON -DQUORVELLA_BENCH=OFF
    cmake --build "$tsan" -j "$jobs" --target $(printf 'quorvella_%s_tests ' "${tsan_layers[@]}") "${tsan_programs[@]}"
    supp=$PWD/contrib/tsan.supp
    tsan_excluded="gui_.*"
    for name in "${tsan_skipped_scenarios[@]}"; do tsan_excluded+="|$name"; done
    (cd "$tsan" && export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$supp" &&
      ctest --output-on-failure -j "$jobs" --timeout 600 -L "^($(IFS='|'; echo "${tsan_layers[*]}"))\$" &&
      ctest --output-on-failure -j "$jobs" -R '^functional\.' -E "^functional\.($tsan_excluded)\$")
    contrib/run-fuzz.sh "$sanitize" 30
    ;;
  *) echo "usage: $0 run [gui|daemon] | test" >&2; exit 2 ;;
esac
