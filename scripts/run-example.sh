#!/usr/bin/env bash
# Builds psdrv and runs the shipped example call script examples/shapes.calls:
# two pages of lines, markers, fills, arcs and colours, written as the
# PostScript document SHAPES.PS; with Ghostscript installed also SHAPES.PDF.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPSDRV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target psdrv -j "$(nproc 2>/dev/null || echo 2)"

out="$root/build/example-output"
mkdir -p "$out"
# The driver appends to an existing output file; start afresh.
rm -f "$out/SHAPES.PS" "$out/SHAPES.PDF"
# Alerts, if any, are answered with button 1 so that nothing waits for a
# terminal.
(cd "$out" && "$build/psdrv" --alert-answer 1 "$root/examples/shapes.calls")
if [ ! -s "$out/SHAPES.PS" ]; then
  echo "no document was written to $out/SHAPES.PS" >&2
  exit 1
fi
echo "document written to $out/SHAPES.PS"

if command -v gs >/dev/null 2>&1; then
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile="$out/SHAPES.PDF" "$out/SHAPES.PS"
  echo "PDF written to $out/SHAPES.PDF"
fi
