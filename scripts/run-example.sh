#!/usr/bin/env bash
# Builds psdrv and runs the shipped example call scripts:
#   examples/shapes.calls   two pages of lines, markers, fills, arcs and
#                           colours, written as SHAPES.PS;
#   examples/images.calls   bit images from the pictures in examples/pictures,
#                           in the fast and grey forms (IMAGES.PS) and once
#                           more in the compact and grey forms
#                           (IMAGES-COMPACT.PS).
# With Ghostscript installed each document is also rendered as a PDF.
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
# The driver appends to an existing output file; start afresh.
rm -f "$out"/SHAPES.PS "$out"/SHAPES.PDF "$out"/IMAGES.PS "$out"/IMAGES.PDF \
      "$out"/IMAGES-COMPACT.PS "$out"/IMAGES-COMPACT.PDF

# Runs a script in the output directory; alerts, if any, are answered with
# button 1 so that nothing waits for a terminal.
run_script() {
  local document=$1; shift
  (cd "$out" && "$psdrv" --alert-answer 1 "$@")
  if [ ! -s "$out/$document" ]; then
    echo "no document was written to $out/$document" >&2
    exit 1
  fi
  echo "document written to $out/$document"
}

run_script SHAPES.PS "$root/examples/shapes.calls"

# The image files of the image example, made from its pictures; drive E of
# the script.
images="$out/images"
mkdir -p "$images"
"$encode" "$root/examples/pictures/logo.pbm" "$images/LOGO.IMG"
for planes in 2 4 8; do
  "$encode" --planes "$planes" "$root/examples/pictures/shades.pgm" "$images/SHADES$planes.IMG"
done
run_script IMAGES.PS --drive "E=$images" "$root/examples/images.calls"

# The same script with a driver directory whose configuration asks for the
# compact form.
compact_driver="$out/compact-driver"
rm -rf "$compact_driver"
cp -r "$root/driver" "$compact_driver"
sed -i 's/^imgtype(PLAIN)$/imgtype(COMPACT)/' "$compact_driver/POSTSCPT.CNF"
grep -q '^imgtype(COMPACT)$' "$compact_driver/POSTSCPT.CNF"
mkdir -p "$out/compact"
rm -f "$out/compact/IMAGES.PS"
(cd "$out/compact" && "$psdrv" --alert-answer 1 --driver-dir "$compact_driver" --drive "E=$images" \
  "$root/examples/images.calls")
mv "$out/compact/IMAGES.PS" "$out/IMAGES-COMPACT.PS"
rmdir "$out/compact"
echo "document written to $out/IMAGES-COMPACT.PS"

if command -v gs >/dev/null 2>&1; then
  for document in SHAPES IMAGES IMAGES-COMPACT; do
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile="$out/$document.PDF" "$out/$document.PS"
    echo "PDF written to $out/$document.PDF"
  done
fi
