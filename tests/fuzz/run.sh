#!/usr/bin/env bash
# Builds the fuzz targets with clang in build/fuzz and runs each for a short while
# (SNIPCARD_FUZZ_SECONDS, 10 by default), three at a time, each on a copy of its seed corpus
# so that the committed corpus never changes. Fails when a target finds a crash, and names
# the file that holds the crashing input; such files stay in build/fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/../.."

#   run.sh [--build-only]
seconds=${SNIPCARD_FUZZ_SECONDS:-10}
targets=(entry_text entry_sidecar preferences slot lenient_integer clean_pasted_text)
build=build/fuzz
findings="$PWD/$build/findings"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DSNIPCARD_FUZZ=ON -DSNIPCARD_TESTS=OFF >/dev/null
cmake --build "$build" --target "${targets[@]/%/_fuzz}"
[ "${1:-}" = --build-only ] && exit 0

# The targets write and rename files at every input: in memory when the machine allows, where
# that runs about three times faster than on disk.
scratch=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
work=$(mktemp -d "$scratch/snipcard-fuzz-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Runs one target; its log goes to $work/<target>.log, a crashing input to its findings.
fuzz() {
  local target=$1
  mkdir -p "$work/$target/corpus" "$work/$target/tmp" "$findings/$target"
  cp tests/fuzz/corpus/"$target"/* "$work/$target/corpus/"
  local status=0
  TMPDIR="$work/$target/tmp" "$build/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" \
    -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/$target/" \
    "$work/$target/corpus" >"$work/$target.log" 2>&1 || status=$?
  echo "$status" >"$work/$target.status"
}

# Three at a time on two cores: six targets in two rounds.
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge 3 ]; do wait -n || true; done
  fuzz "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
  status=$(cat "$work/$target.status")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log" | tail -n 1)
  size=$(find "$work/$target/corpus" -type f | wc -l)
  printf '%-18s %10s runs in %ss, corpus %s inputs\n' "$target" "${runs:-?}" "$seconds" "$size"
  if [ "$status" -ne 0 ]; then
    failed=1
    tail -n 40 "$work/$target.log"
    grep -h 'Test unit written to' "$work/$target.log" | sort -u || true
    echo "$target FAILED; keep the input under tests/fuzz/crashes/$target/ once it is mended"
  fi
done
exit "$failed"
