#!/usr/bin/env bash
# Runs the random-document property test over more seeds than the build's
# test list holds, spread over several processes:
#   scripts/random-documents.sh [FIRST] [COUNT] [JOBS]     (default 0 1000 6)
# Needs a test build (scripts/test.sh makes build/test; BUILD=DIR names
# another). Each failing seed is kept under
# BUILD/tests/random-document-failures/seed-N with a REPEAT script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/test}
first=${1:-0}
count=${2:-1000}
jobs=${3:-6}
tests=$build/tests/psdrv_host_tests
[ -x "$tests" ] || { echo "random-documents: no $tests; build the tests first" >&2; exit 2; }

cd "$build/tests"
logs=$(mktemp -d)
per_job=$(( (count + jobs - 1) / jobs ))
pids=()
for ((j = 0; j < jobs; j++)); do
  from=$(( first + j * per_job ))
  to=$(( from + per_job - 1 ))
  last=$(( first + count - 1 ))
  (( from > last )) && break
  (( to > last )) && to=$last
  PSDRV_RANDOM_RUNS="$from-$to" "$tests" --gtest_filter='Seeds/RandomDocuments.*' \
    > "$logs/$j.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
passed=$(cat "$logs"/*.log | grep -c '^\[       OK \] Seeds/RandomDocuments' || true)
failed=$(cat "$logs"/*.log | grep '^\[  FAILED  \] Seeds/RandomDocuments.*GetParam' | sort -u || true)
echo "random documents: seeds $first to $((first + count - 1)): $passed passed"
if [ -n "$failed" ]; then
  echo "$failed"
  echo "logs in $logs; failing runs kept in $build/tests/random-document-failures"
  exit 1
fi
rm -rf "$logs"
exit $status
