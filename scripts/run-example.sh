#!/usr/bin/env bash
# Builds psdrv and runs the shipped example call scripts:
# - examples/shapes.calls: two pages of lines, markers, fills, arcs and
#   colours, written as the PostScript document SHAPES.PS;
# - examples/placed_drawing.calls: a page that places an encapsulated drawing,
#   EMBLEM.EPS, stretched and with its proportions kept beside drawings of its
#   own, written as PLACED.PS. Ghostscript's eps2write device makes EMBLEM.EPS
#   from examples/emblem.ps first.
# With Ghostscript installed each document is also rendered as a PDF.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPSDRV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target psdrv -j "$(nproc 2>/dev/null || echo 2)"

out="$root/build/example-output"
mkdir -p "$out"
# The driver appends to an existing output file; start afresh.
rm -f "$out/SHAPES.PS" "$out/SHAPES.PDF" "$out/EMBLEM.EPS" "$out/PLACED.PS" "$out/PLACED.PDF"
# Alerts, if any, are answered with button 1 so that nothing waits for a
# terminal.
(cd "$out" && "$build/psdrv" --alert-answer 1 "$root/examples/shapes.calls")
if [ ! -s "$out/SHAPES.PS" ]; then
  echo "no document was written to $out/SHAPES.PS" >&2
  exit 1
fi
echo "document written to $out/SHAPES.PS"

if ! command -v gs >/dev/null 2>&1; then
  echo "Ghostscript (gs) is not installed: no PDF, and no EMBLEM.EPS for the placed drawing" >&2
  exit 0
fi
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile="$out/SHAPES.PDF" "$out/SHAPES.PS"
echo "PDF written to $out/SHAPES.PDF"

gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=eps2write -sOutputFile="$out/EMBLEM.EPS" "$root/examples/emblem.ps"
(cd "$out" && "$build/psdrv" --alert-answer 1 "$root/examples/placed_drawing.calls")
if ! grep -q '%%BeginFile: EMBLEM.EPS' "$out/PLACED.PS"; then
  echo "the drawing was not placed into $out/PLACED.PS" >&2
  exit 1
fi
echo "document written to $out/PLACED.PS"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile="$out/PLACED.PDF" "$out/PLACED.PS"
echo "PDF written to $out/PLACED.PDF"
