#!/usr/bin/env bash
# Builds the driver, the host and the tests three times, optimised and under
# AddressSanitizer and UndefinedBehaviorSanitizer with g++, and as a Release
# build with clang++, with warnings as errors, and runs every test in each
# (the tests against a private CUPS scheduler in the first only);
# then builds the fuzz targets with clang and runs each for a few seconds
# from its seeds, so that a parser that breaks shows at once. PSDRV_JOBS sets the parallel jobs (default: all processors).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

jobs=${PSDRV_JOBS:-$(nproc 2>/dev/null || echo 2)}
run() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DPSDRV_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== optimised build (with the benchmarks built, so that they keep building; they run in scripts/bench.sh)"
run "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPSDRV_BUILD_BENCH=ON
# The private CUPS scheduler runs in the optimised build only: the filter's
# own code is tested in every build without it.
echo "== sanitizer build (ASan + UBSan)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run "$root/build/test-san" -DCMAKE_BUILD_TYPE=Debug -DPSDRV_SANITIZE=ON -DPSDRV_TEST_CUPS=OFF
echo "== Release build with clang++"
run "$root/build/test-clang" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DPSDRV_TEST_CUPS=OFF
echo "== fuzz targets (a few seconds each)"
PSDRV_JOBS=$jobs "$root/scripts/fuzz.sh" --smoke
echo "all tests passed"
