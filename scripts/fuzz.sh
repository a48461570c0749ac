#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz, makes their seed corpora and
# runs them.
#
#   scripts/fuzz.sh TARGET [MINUTES]   one target for MINUTES (default 10)
#   scripts/fuzz.sh all [MINUTES]      every target, PSDRV_JOBS (6) at a time
#   scripts/fuzz.sh --smoke [SECONDS]  every target for SECONDS (default 8),
#                                      seeds first: what scripts/test.sh runs
#   scripts/fuzz.sh --list             the targets
#
# Each run starts from the seeds and from what earlier runs kept in
# build/fuzz/corpus/TARGET; a crash, a hang (an input that takes longer than
# the time limit of 10 seconds) or a sanitizer report stops the run, leaves
# the input in build/fuzz/artifacts/ and makes the exit status 1. The last
# line of each run gives its figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build/fuzz}
jobs=${PSDRV_JOBS:-6}
per_input_seconds=10

targets() {
  for source in "$root"/fuzz/*_fuzz.cpp; do basename "$source" .cpp; done
}

usage() {
  sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

build_fuzzers() {
  command -v clang++ >/dev/null || { echo "fuzz: clang++ is not installed (apt-get install clang libclang-rt-14-dev)" >&2; exit 2; }
  if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DPSDRV_BUILD_FUZZ=ON -DPSDRV_BUILD_TESTS=OFF -DPSDRV_WERROR=ON >/dev/null
  fi
  cmake --build "$build" -j "$jobs" >/dev/null
  rm -rf "$build/seeds"
  "$build/fuzz/psdrv_fuzz_seeds" "$root" "$build/seeds"
}

# run_target NAME SECONDS: one libFuzzer run; prints its last figures. The
# smoke runs start from the seeds alone and keep nothing.
run_target() {
  local name=$1 seconds=$2
  local corpus=$build/corpus/$name artifacts=$build/artifacts
  if [ "$mode" = smoke ]; then
    corpus=$build/smoke-corpus/$name
    rm -rf "$corpus"
  fi
  local log=$build/logs/$mode-$name.log
  mkdir -p "$corpus" "$artifacts" "$build/logs" "$build/seeds/$name"
  local options=(-max_total_time="$seconds" -timeout="$per_input_seconds" -rss_limit_mb=2048
                 -max_len=16384 -print_final_stats=1 -artifact_prefix="$artifacts/$name-")
  [ -f "$root/fuzz/dict/$name.dict" ] && options+=(-dict="$root/fuzz/dict/$name.dict")
  local status=0
  "$build/fuzz/$name" "${options[@]}" "$corpus" "$build/seeds/$name" >"$log" 2>&1 || status=$?
  local runs speed
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  if [ "$status" -ne 0 ]; then
    echo "FAIL $name: status $status after ${runs:-?} inputs; see $log"
    grep -m3 -E 'ERROR|SUMMARY|fuzz check|runtime error|Test unit written' "$log" | sed 's/^/  /' || true
    return 1
  fi
  echo "ok   $name: ${runs:-?} inputs in $seconds s (${speed:-?}/s), corpus $(ls "$corpus" | wc -l)," \
       "0 crashes, 0 hangs, 0 sanitizer reports"
}

[ $# -ge 1 ] || usage
case $1 in
  --list) targets; exit 0 ;;
  --smoke) mode=smoke; seconds=${2:-8} ;;
  all) mode=all; seconds=$(( ${2:-10} * 60 )) ;;
  -*) usage ;;
  *) mode=one; seconds=$(( ${2:-10} * 60 ))
     targets | grep -x "$1" >/dev/null || { echo "fuzz: no target $1 (scripts/fuzz.sh --list)" >&2; exit 2; } ;;
esac

build_fuzzers
failed=0
if [ "$mode" = one ]; then
  run_target "$1" "$seconds" || failed=1
elif [ "$mode" = smoke ]; then
  for name in $(targets); do run_target "$name" "$seconds" || failed=1; done
else
  results=$build/logs/results
  rm -rf "$results"
  mkdir -p "$results"
  for name in $(targets); do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
    ( run_target "$name" "$seconds" >"$results/$name" || touch "$results/$name.failed" ) &
  done
  wait
  cat "$results"/*_fuzz
  ls "$results"/*.failed >/dev/null 2>&1 && failed=1
fi
exit $failed
