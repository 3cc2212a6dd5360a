#!/usr/bin/env bash
# Runs every fuzz target of a build for a fixed time, side by side (at most
# one per core at a time), and fails
# when any of them finds something (a crash, a sanitizer report, a leak or a
# timeout). A target quorvella_fuzz_<name> starts from the seed inputs in
# src/test/fuzz/corpus/<name>/ when that folder exists; what it finds and
# keeps goes to a scratch folder, never into the source tree.
#   contrib/run-fuzz.sh <build-dir> [seconds per target, default 30]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: $0 <build-dir> [seconds]}
seconds=${2:-30}
out="$build/fuzz-runs"
rm -rf "$out"
mkdir -p "$out"

mapfile -t targets < <(find "$build/src/test/fuzz" -maxdepth 1 -type f -name 'quorvella_fuzz_*' -perm -u+x | sort)
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-fuzz: no fuzz targets in $build/src/test/fuzz" >&2
  exit 1
fi

# Starts one target in the background; its status goes to "$out/<name>/status".
start_target() {
  local bin=$1 name=${1##*/quorvella_fuzz_}
  mkdir -p "$out/$name/corpus"
  local seeds=()
  [ -d "$root/src/test/fuzz/corpus/$name" ] && seeds=("$root/src/test/fuzz/corpus/$name")
  ( if "$bin" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
        -artifact_prefix="$out/$name/" "$out/$name/corpus" "${seeds[@]}" > "$out/$name/log" 2>&1; then
      echo 0 > "$out/$name/status"
    else
      echo 1 > "$out/$name/status"
    fi ) &
}

slots=${FUZZ_JOBS:-$(nproc)}
for bin in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do
    wait -n || true
  done
  start_target "$bin"
done
wait

status=0
for bin in "${targets[@]}"; do
  name=${bin##*/quorvella_fuzz_}
  if [ "$(cat "$out/$name/status" 2>/dev/null)" = 0 ]; then
    echo "fuzz $name: clean, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/$name/log" | grep -o '[0-9]*$') runs in ${seconds} s"
  else
    echo "fuzz $name: FOUND A FAULT (log and input in $out/$name/):" >&2
    tail -n 40 "$out/$name/log" >&2
    status=1
  fi
done
exit $status
