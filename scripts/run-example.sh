#!/usr/bin/env bash
# Builds psdrv and runs the shipped example call scripts:
#   examples/shapes.calls   two pages of lines, markers, fills, arcs and
#                           colours, written as SHAPES.PS;
#   examples/text.calls     a page of graphic text and a page of line-printer
#                           text, written as TEXT.PS, with a font downloaded
#                           from an outline file;
#   examples/images.calls   bit images from the pictures in examples/pictures,
#                           in the fast and grey forms (IMAGES.PS) and once
#                           more in the compact and grey forms
#                           (IMAGES-COMPACT.PS);
#   examples/placed_drawing.calls
#                           a page that places an encapsulated drawing,
#                           EMBLEM.EPS (a copy of examples/emblem.eps),
#                           stretched and with its proportions kept beside
#                           drawings of its own, written as PLACED.PS;
#   examples/report.calls   a report of three pages (a bar chart, a pie chart
#                           and a table in line-printer text), written as
#                           REPORT.PS.
# What the scripts read besides the shipped files (a driver directory with a
# downloadable font, image files, the drawing) is made first by
# scripts/prepare-examples.sh.
# When psdrv has Ghostscript's library, each script is run a second time
# with its open call switched to port type 3, the resident interpreter, which
# prints it straight to a PDF of the same name.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPSDRV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target psdrv psdrv-image-encode -j "$(nproc 2>/dev/null || echo 2)"
psdrv="$build/psdrv"
encode="$build/examples/image_encoder/psdrv-image-encode"

out="$root/build/example-output"
mkdir -p "$out"

# psdrv takes --interpreter ghostscript only when it was built with the library.
have_interpreter=0
if "$psdrv" --interpreter ghostscript --help >/dev/null 2>&1; then have_interpreter=1; fi

# Runs a script in the output directory and checks that DOCUMENT was
# written; then, with the interpreter, prints the same calls to DOCUMENT's
# PDF through port type 3. Alerts, if any, are answered with button 1 so
# that nothing waits for a terminal. The driver appends to an existing
# output file, so both start afresh.
run_script() {
  local document=$1 script=$2; shift 2
  local pdf="${document%.PS}.PDF"
  rm -f "$out/$document" "$out/$pdf"
  (cd "$out" && "$psdrv" --alert-answer 1 "$@" "$script")
  if [ ! -s "$out/$document" ]; then
    echo "no document was written to $out/$document" >&2
    exit 1
  fi
  echo "document written to $out/$document"
  if [ "$have_interpreter" = 1 ]; then
    sed -E -e 's/^(open_workstation .*,0x[0-9A-Fa-f]{2})00,("[^"]*"),0$/\103,\2,0/' \
      -e 's/^(open_workstation .*) file=[^ ]+/\1 port=interpreter/' "$script" |
      (cd "$out" && "$psdrv" --alert-answer 1 --interpreter-output "$pdf" "$@" -)
    if [ ! -s "$out/$pdf" ]; then
      echo "no PDF was written to $out/$pdf" >&2
      exit 1
    fi
    echo "PDF written to $out/$pdf through port type 3"
  fi
}

"$root/scripts/prepare-examples.sh" "$out" "$encode"
driver="$out/driver"
images="$out/images"

run_script SHAPES.PS "$root/examples/shapes.calls"
run_script TEXT.PS "$root/examples/text.calls" --driver-dir "$driver"
run_script IMAGES.PS "$root/examples/images.calls" --drive "E=$images"

# The same script with a driver directory whose configuration asks for the
# compact form, and a script whose open call names the compact document.
compact_driver="$out/compact-driver"
rm -rf "$compact_driver"
cp -r "$root/driver" "$compact_driver"
sed -i 's/^imgtype(PLAIN)$/imgtype(COMPACT)/' "$compact_driver/POSTSCPT.CNF"
grep -q '^imgtype(COMPACT)$' "$compact_driver/POSTSCPT.CNF"
sed 's/"IMAGES\.PS"/"IMAGES-COMPACT.PS"/' "$root/examples/images.calls" > "$out/images-compact.calls"
run_script IMAGES-COMPACT.PS "$out/images-compact.calls" --driver-dir "$compact_driver" --drive "E=$images"

run_script PLACED.PS "$root/examples/placed_drawing.calls"
if ! grep -q '%%BeginFile: EMBLEM.EPS' "$out/PLACED.PS"; then
  echo "the drawing was not placed into $out/PLACED.PS" >&2
  exit 1
fi

run_script REPORT.PS "$root/examples/report.calls"
