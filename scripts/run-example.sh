#!/usr/bin/env bash
# Builds psdrv and runs the shipped example call script: a workstation that
# draws a line and a text on one page and writes the document to a file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPSDRV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target psdrv -j "$(nproc 2>/dev/null || echo 2)"

out="$root/build/example-output"
mkdir -p "$out"
rm -f "$out/OUT.PS"
# The document goes to OUT.PS in the current directory; alerts, if any, are
# answered with button 1 so that nothing waits for a terminal.
(cd "$out" && "$build/psdrv" --replies --alert-answer 1 "$root/examples/typical_road.calls")
if [ -s "$out/OUT.PS" ]; then
  echo "document written to $out/OUT.PS"
else
  echo "no document was written to $out/OUT.PS"
fi
