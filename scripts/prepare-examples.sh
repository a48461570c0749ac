#!/usr/bin/env bash
# Makes in OUT what the example call scripts read besides the shipped files:
#   OUT/driver/         a driver directory: the shipped files and PSFONTS with
#                       GOTHIC.PFB, URW Gothic renamed YaxGothic inside the
#                       file so that no interpreter knows it already (the
#                       text example downloads it; without URW Gothic or the
#                       Type 1 font tools it is left out, and the printer
#                       uses a font of its own in its place);
#   OUT/images/         the image files of the image example, made from
#                       examples/pictures by ENCODER (psdrv-image-encode);
#                       the script reads them as drive E;
#   OUT/EMBLEM.EPS      the drawing the placed-drawing example includes, a copy
#                       of examples/emblem.eps.
# scripts/run-example.sh, scripts/make-gallery.sh and the gallery's render
# tests run the examples with these.
#
#   prepare-examples.sh OUT ENCODER
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 OUT ENCODER" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1 encode=$2
mkdir -p "$out"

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

images="$out/images"
mkdir -p "$images"
"$encode" "$root/examples/pictures/logo.pbm" "$images/LOGO.IMG"
for planes in 2 4 8; do
  "$encode" --planes "$planes" "$root/examples/pictures/shades.pgm" "$images/SHADES$planes.IMG"
done

cp "$root/examples/emblem.eps" "$out/EMBLEM.EPS"
