#!/usr/bin/env bash
# Builds the benchmarks optimised and prints the figures of
# docs/performance.md: for each workload the driver's time against the
# byte-sink limit, psdrv's against that limit and against the end-to-end
# limit, cairo's PostScript surface against psdrv and the driver on the
# vector drawing, the graphic text and the pictures, the bytes each wrote and
# the peak memory at 1x and 10x; then printing to PDF through port type 3
# against psdrv and Ghostscript's pdfwrite one after the other; then many
# psdrv jobs at once, also through the CUPS filter and a private scheduler
# (as root, with Debian's cups). Arguments go to psdrv_compare: --rounds N
# (default 7), --pdf-rounds N (default 5), --only NAME,..., --no-10x,
# --no-pdf, --no-jobs, --jobs N (default: the machine's cores), --no-cups,
# --cups-rounds N (default 3), --times (the medians in milliseconds too),
# --work DIR (keeps the scripts and documents there).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" libbenchmark-dev

build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPSDRV_BUILD_BENCH=ON \
  -DPSDRV_BUILD_TESTS=OFF >/dev/null
# Everything: the jobs through CUPS install the build.
cmake --build "$build" -j 6
"$build/bench/psdrv_compare" "$@"
