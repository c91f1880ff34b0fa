#!/usr/bin/env bash
# Runs the benchmarks of the build folder given as $1.
set -euo pipefail
build=${1:-build}
"$build/bench/tick_bench" --benchmark_min_time=0.2
