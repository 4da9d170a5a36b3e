#!/usr/bin/env bash
# Sets up everything the tests need, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs the whole suite, then runs every fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
install_missing_packages

# One build of everything, as strict as it gets: warnings are errors, Qt's implicit string
# casts are off, and AddressSanitizer and UndefinedBehaviorSanitizer watch every test.
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSNIPCARD_SANITIZE=ON \
  -DSNIPCARD_STRICT=ON >/dev/null
cmake --build "$build"
# The tests make thousands of small files; in memory they need seconds where a disk's journal
# takes minutes.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  TMPDIR=$(mktemp -d /dev/shm/snipcard-tests.XXXXXX)
  # Passable, not readable, for the tests that act as another user in a folder of their own.
  chmod 711 "$TMPDIR"
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The fuzz targets build with clang and libFuzzer in build/fuzz while the suite runs, much of
# which waits on desktop sessions; their log is shown only when the build fails.
fuzz_log=$(mktemp)
nice tests/fuzz/run.sh --build-only >"$fuzz_log" 2>&1 &
fuzz_build=$!
# One more test at a time than there are cores: the sessions mostly wait.
ctest --test-dir "$build" --output-on-failure -j "$(($(nproc) + 1))"
wait "$fuzz_build" || { cat "$fuzz_log"; exit 1; }
rm -f "$fuzz_log"

# A short run of every fuzz target.
tests/fuzz/run.sh
