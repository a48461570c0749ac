#!/usr/bin/env bash
# Makes the pictures of the gallery in the README, docs/gallery/*.png: every
# page of the documents that the example call scripts print, rendered by
# Ghostscript at 50 pixels per inch (a letter page is 425 x 550 pixels).
#   docs/gallery/shapes-N.png   examples/shapes.calls
#   docs/gallery/text-N.png     examples/text.calls
#   docs/gallery/images-N.png   examples/images.calls
#   docs/gallery/placed-N.png   examples/placed_drawing.calls
#   docs/gallery/report-N.png   examples/report.calls
# The same scripts are render tests (tests/host/gallery_test.cpp), so what
# the pictures show is checked on every test run; run this again when an
# example or the preamble changes what a page looks like.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/release"
jobs=$(nproc 2>/dev/null || echo 2)
((jobs > 6)) && jobs=6
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPSDRV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target psdrv psdrv-image-encode -j "$jobs"
psdrv="$build/psdrv"
encode="$build/examples/image_encoder/psdrv-image-encode"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/scripts/prepare-examples.sh" "$work" "$encode"

gallery="$root/docs/gallery"
mkdir -p "$gallery"
rm -f "$gallery"/*.png

# Runs an example in the work directory and renders every page of its
# document as NAME-1.png, NAME-2.png, ...
picture() {
  local name=$1 document=$2 script=$3; shift 3
  (cd "$work" && "$psdrv" --alert-answer 1 "$@" "$root/examples/$script")
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r50 -dTextAlphaBits=4 -dGraphicsAlphaBits=4 \
    -sOutputFile="$gallery/$name-%d.png" "$work/$document"
}

picture shapes SHAPES.PS shapes.calls
picture text TEXT.PS text.calls --driver-dir "$work/driver"
picture images IMAGES.PS images.calls --drive "E=$work/images"
picture placed PLACED.PS placed_drawing.calls
picture report REPORT.PS report.calls
ls -l "$gallery"
