#!/usr/bin/env bash
# Builds the benchmarks optimised and prints the figures of
# docs/performance.md: for each workload the driver's time against the
# byte-sink limit, psdrv's and cairo's PostScript surface's on the vector
# drawing, the bytes each wrote and psdrv's peak memory at 1x and 10x.
# Arguments go to psdrv_compare: --rounds N (default 7), --only NAME,...,
# --no-10x, --times (the medians in milliseconds too), --work DIR (keeps the
# scripts and documents there).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" libbenchmark-dev

build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPSDRV_BUILD_BENCH=ON \
  -DPSDRV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target psdrv_compare psdrv_bench -j 6
"$build/bench/psdrv_compare" "$@"
