#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them side by side in one process.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNIPCARD_TESTS=OFF >/dev/null
cmake --build build/bench --target storage_bench >/dev/null
build/bench/bench/storage_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "$@"
