#!/usr/bin/env bash
# Builds psdrv and runs the shipped example call script examples/shapes.calls:
# two pages of lines, markers, fills, arcs and colours, written as the
# PostScript document SHAPES.PS; when psdrv has Ghostscript's library, the
# same calls printed straight to SHAPES.PDF through port type 3.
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

# The PDF: the open workstation call names port type 3, the resident
# interpreter, in place of the DOS file; psdrv takes --interpreter
# ghostscript only when it was built with the library.
if "$build/psdrv" --interpreter ghostscript --help >/dev/null 2>&1; then
  sed -E 's/^(open_workstation .*,0x[0-9A-Fa-f]{2})00,"SHAPES\.PS",0$/\103/' \
    "$root/examples/shapes.calls" |
    (cd "$out" && "$build/psdrv" --alert-answer 1 --interpreter-output SHAPES.PDF -)
  if [ ! -s "$out/SHAPES.PDF" ]; then
    echo "no PDF was written to $out/SHAPES.PDF" >&2
    exit 1
  fi
  echo "PDF written to $out/SHAPES.PDF through port type 3"
fi
