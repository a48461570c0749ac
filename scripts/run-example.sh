#!/usr/bin/env bash
# Builds psdrv and runs the shipped example call scripts:
#   examples/shapes.calls  two pages of lines, markers, fills, arcs and
#                          colours, written as SHAPES.PS;
#   examples/text.calls    a page of graphic text and a page of line-printer
#                          text, written as TEXT.PS, with a font downloaded
#                          from an outline file.
# With Ghostscript installed each document is also rendered as a PDF.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPSDRV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target psdrv -j "$(nproc 2>/dev/null || echo 2)"

out="$root/build/example-output"
mkdir -p "$out"

# The text example downloads URW Gothic from GOTHIC.PFB, renamed YaxGothic
# inside the file so that no interpreter knows it already. The driver finds
# outline fonts in PSFONTS beside its own files: a driver directory is made
# for the example with the shipped files and that folder.
driver="$out/driver"
rm -rf "$driver"
mkdir -p "$driver/PSFONTS"
for f in "$root"/driver/*; do ln -s "$f" "$driver/"; done
gothic=/usr/share/fonts/type1/urw-base35/URWGothic-Book.t1
if [ -f "$gothic" ] && command -v t1disasm >/dev/null && command -v t1asm >/dev/null; then
  t1disasm "$gothic" | sed 's|^/FontName /URWGothic-Book |/FontName /YaxGothic |' |
    t1asm -b > "$driver/PSFONTS/GOTHIC.PFB"
else
  echo "URW Gothic or t1utils missing: the text example prints without its downloaded font" >&2
fi

for example in shapes:SHAPES text:TEXT; do
  script="$root/examples/${example%%:*}.calls"
  doc="${example##*:}"
  # The driver appends to an existing output file; start afresh.
  rm -f "$out/$doc.PS" "$out/$doc.PDF"
  # Alerts, if any, are answered with button 1 so that nothing waits for a
  # terminal.
  (cd "$out" && "$build/psdrv" --alert-answer 1 --driver-dir "$driver" "$script")
  if [ ! -s "$out/$doc.PS" ]; then
    echo "no document was written to $out/$doc.PS" >&2
    exit 1
  fi
  echo "document written to $out/$doc.PS"
  if command -v gs >/dev/null 2>&1; then
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile="$out/$doc.PDF" "$out/$doc.PS"
    echo "PDF written to $out/$doc.PDF"
  fi
done
