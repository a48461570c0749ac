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
#                           EMBLEM.EPS (made by Ghostscript's eps2write from
#                           examples/emblem.ps), stretched and with its
#                           proportions kept beside drawings of its own,
#                           written as PLACED.PS.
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
    sed -E 's/^(open_workstation .*,0x[0-9A-Fa-f]{2})00,("[^"]*"),0$/\103,\2,0/' "$script" |
      (cd "$out" && "$psdrv" --alert-answer 1 --interpreter-output "$pdf" "$@" -)
    if [ ! -s "$out/$pdf" ]; then
      echo "no PDF was written to $out/$pdf" >&2
      exit 1
    fi
    echo "PDF written to $out/$pdf through port type 3"
  fi
}

run_script SHAPES.PS "$root/examples/shapes.calls"

# The text example downloads URW Gothic from GOTHIC.PFB, renamed YaxGothic
# inside the file so that no interpreter knows it already. The driver finds
# outline fonts in PSFONTS beside its own files: a driver directory is made
# for the example with copies of the shipped files and that folder.
driver="$out/driver"
rm -rf "$driver"
mkdir -p "$driver/PSFONTS"
cp "$root"/driver/* "$driver/"
gothic=/usr/share/fonts/type1/urw-base35/URWGothic-Book.t1
if [ -f "$gothic" ] && command -v t1disasm >/dev/null && command -v t1asm >/dev/null; then
  t1disasm "$gothic" | sed 's|^/FontName /URWGothic-Book |/FontName /YaxGothic |' |
    t1asm -b > "$driver/PSFONTS/GOTHIC.PFB"
else
  echo "URW Gothic or t1utils missing: the text example prints without its downloaded font" >&2
fi
run_script TEXT.PS "$root/examples/text.calls" --driver-dir "$driver"

# The image files of the image example, made from its pictures; drive E of
# the script.
images="$out/images"
mkdir -p "$images"
"$encode" "$root/examples/pictures/logo.pbm" "$images/LOGO.IMG"
for planes in 2 4 8; do
  "$encode" --planes "$planes" "$root/examples/pictures/shades.pgm" "$images/SHADES$planes.IMG"
done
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

# The placed drawing: Ghostscript's eps2write device makes EMBLEM.EPS from
# examples/emblem.ps, and the script places it with escape 30.
rm -f "$out/EMBLEM.EPS"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=eps2write -sOutputFile="$out/EMBLEM.EPS" "$root/examples/emblem.ps"
run_script PLACED.PS "$root/examples/placed_drawing.calls"
if ! grep -q '%%BeginFile: EMBLEM.EPS' "$out/PLACED.PS"; then
  echo "the drawing was not placed into $out/PLACED.PS" >&2
  exit 1
fi
