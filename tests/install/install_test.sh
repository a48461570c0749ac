#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a user would:
# only the public header is installed, a C host builds against the library
# through pkg-config and through find_package(psdrv) and prints a document
# with the installed driver files, the installed image encoder shows its
# help, the installed psdrv runs the shipped example without any path
# option, and the CUPS filter runs through a link as CUPS's user would run
# it; and with PYTHON, a five-line Python program prints a page through the
# installed module, as the installed psdrv prints it from the same calls.
#
#   install_test.sh BUILD_DIR SOURCE_DIR C_COMPILER GENERATOR [C_FLAGS [PYTHON]]
set -euo pipefail
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd) cc=$3 generator=$4 cflags=${5:-} python=${6:-}

tmp=$(cd "$(mktemp -d /tmp/psdrv-install-XXXXXX)" && pwd -P)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

# What the install holds.
headers=$(cd "$prefix/include" && find . -type f | sort)
[ "$headers" = "./psdrv/psdrv.h" ] || fail "installed headers: $headers"
for file in bin/psdrv bin/psdrv-image-encode share/man/man1/psdrv.1 share/psdrv/ps1.pre share/psdrv/ps2.pre \
            share/psdrv/PRTRERR.STR share/psdrv/POSTSCPT.CNF \
            share/doc/psdrv/examples/shapes.calls share/doc/psdrv/script.md \
            lib/cups/filter/psdrvtops share/cups/mime/psdrv.types share/cups/mime/psdrv.convs \
            lib/python3/dist-packages/psdrv/__init__.py lib/python3/dist-packages/psdrv/_location.py; do
  [ -f "$prefix/$file" ] || fail "missing $file"
done
pc=$(find "$prefix" -name psdrv.pc)
[ -n "$pc" ] || fail "no psdrv.pc"
[ -z "$(find "$prefix" -name '*.a')" ] || fail "static libraries installed"

# A document printed by a host binary in a fresh directory, with the
# driver files that the library finds by itself.
check_host() {
  local name=$1 binary=$2
  mkdir -p "$tmp/run-$name"
  (cd "$tmp/run-$name" && PSDRV_RECORD=calls.txt setsid -w "$binary") >"$tmp/$name.out" 2>&1 ||
    fail "$name host failed: $(cat "$tmp/$name.out")"
  # The recording names the driver directory that psdrv_load(NULL) chose.
  grep -q -- "--driver-dir '$prefix/share/psdrv'" "$tmp/run-$name/calls.txt" ||
    fail "$name host did not use the installed driver files"
  grep -q "document written to HOST.PS" "$tmp/$name.out" || fail "$name host said nothing"
  head -c 14 "$tmp/run-$name/HOST.PS" | grep -q '^%!PS-Adobe-1.0' || fail "$name: no document"
  grep -q '%%EOF' "$tmp/run-$name/HOST.PS" || fail "$name: the document has no end"
}

# Through pkg-config.
export PKG_CONFIG_PATH=$(dirname "$pc")
libdir=$(pkg-config --variable=libdir psdrv)
# shellcheck disable=SC2046,SC2086
"$cc" $cflags "$source/tests/api/c_host.c" $(pkg-config --cflags --libs psdrv) \
  -Wl,-rpath,"$libdir" -o "$tmp/c_host_pkgconfig"
check_host pkgconfig "$tmp/c_host_pkgconfig"

# Through the CMake package.
cmake -S "$source/tests/install/consumer" -B "$tmp/consumer" -G "$generator" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_PREFIX_PATH="$prefix" \
  -DPSDRV_HOST_SOURCE="$source/tests/api/c_host.c" >/dev/null
cmake --build "$tmp/consumer" >/dev/null
check_host cmake "$tmp/consumer/c_host"

# The installed image encoder.
# Each output is taken whole before it is searched: grep -q stops reading at
# its first match, and under pipefail the writer's failed write would count.
encoder_help=$("$prefix/bin/psdrv-image-encode" --help)
grep -q "^usage: psdrv-image-encode" <<<"$encoder_help" ||
  fail "the installed psdrv-image-encode shows no help"

# The installed psdrv, its driver files and the shipped example.
psdrv_help=$("$prefix/bin/psdrv" --help)
grep -qF "(default $prefix/share/psdrv)" <<<"$psdrv_help" ||
  fail "the installed psdrv does not default to the installed driver files"
mkdir -p "$tmp/example"
(cd "$tmp/example" && setsid -w "$prefix/bin/psdrv" "$prefix/share/doc/psdrv/examples/shapes.calls") ||
  fail "psdrv could not run the example"
grep -q '%%EOF' "$tmp/example/SHAPES.PS" || fail "the example printed no document"
# The CUPS filter as CUPS runs it: through a link in another directory (its
# filter directory), and as CUPS's user lp where the test runs as root. It
# finds the installed driver files by itself and prints the example.
mkdir -p "$tmp/filter"
ln -s "$prefix/lib/cups/filter/psdrvtops" "$tmp/filter/psdrvtops"
as_lp=()
if [ "$(id -u)" -eq 0 ] && id lp >/dev/null 2>&1; then
  chmod 755 "$tmp"
  as_lp=(setpriv --reuid=lp --regid=lp --clear-groups)
fi
(cd / && "${as_lp[@]}" "$tmp/filter/psdrvtops" 1 someone shapes.calls 1 "media=A4" \
   "$prefix/share/doc/psdrv/examples/shapes.calls") >"$tmp/filter.ps" 2>"$tmp/filter.err" ||
  fail "the installed filter failed: $(cat "$tmp/filter.err")"
grep -q -- "--driver-dir $prefix/share/psdrv --output - --page a4 " "$tmp/filter.err" ||
  fail "the installed filter did not use the installed driver files: $(cat "$tmp/filter.err")"
head -c 14 "$tmp/filter.ps" | grep -q '^%!PS-Adobe-1.0' || fail "the filter printed no document"
grep -q '%%EOF' "$tmp/filter.ps" || fail "the filter's document has no end"

# The resident interpreter's worker, where psdrv was built with Ghostscript:
# the installed psdrv prints the example straight to a PDF through it.
if [ -x "$build/psdrv-interpreter" ]; then
  [ -x "$prefix/libexec/psdrv/psdrv-interpreter" ] || fail "missing libexec/psdrv/psdrv-interpreter"
  sed 's/ file=SHAPES.PS/ port=interpreter/' "$prefix/share/doc/psdrv/examples/shapes.calls" |
    (cd "$tmp/example" && setsid -w "$prefix/bin/psdrv" --interpreter-output SHAPES.PDF -) ||
    fail "psdrv could not print the example through the interpreter"
  head -c 5 "$tmp/example/SHAPES.PDF" | grep -q '^%PDF-' || fail "the interpreter made no PDF"
fi

# The Python module, from the install alone: PYTHONPATH and LD_LIBRARY_PATH
# name the install's folders.
if [ -n "$python" ]; then
  mkdir -p "$tmp/python" "$tmp/python-psdrv"
  cat >"$tmp/python/page.py" <<'PROGRAM'
import psdrv
with psdrv.Driver() as d:
    d.open_workstation(page="a4", file="PAGE.PS")
    d.polyline(pts=[300, 300, 2250, 3000]); d.update_workstation()
    d.close_workstation()
PROGRAM
  [ "$(wc -l <"$tmp/python/page.py")" -eq 5 ] || fail "the Python program is not five lines"
  python_path=$prefix/lib/python3/dist-packages
  (cd "$tmp/python" && PYTHONPATH=$python_path LD_LIBRARY_PATH=$prefix/lib \
     PSDRV_RECORD=calls.txt setsid -w "$python" page.py) >"$tmp/python.out" 2>&1 ||
    fail "the Python program failed: $(cat "$tmp/python.out")"
  [ ! -s "$tmp/python.out" ] || fail "the Python program said: $(cat "$tmp/python.out")"
  grep -q -- "--driver-dir '$prefix/share/psdrv'" "$tmp/python/calls.txt" ||
    fail "the module's library did not use the installed driver files"
  grep -q '%%EOF' "$tmp/python/PAGE.PS" || fail "the Python program's document has no end"
  # One page with the line on it, as Ghostscript's bounding-box device sees it.
  pages=$(gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox "$tmp/python/PAGE.PS" 2>&1)
  [ "$(grep -c '^%%BoundingBox: [1-9]' <<<"$pages")" -eq 1 ] ||
    fail "the Python program did not print one page with ink: $pages"
  printf '%s\n' 'open_workstation page=a4 file=PAGE.PS' 'polyline pts=300,300,2250,3000' \
    update_workstation close_workstation >"$tmp/python-psdrv/page.calls"
  (cd "$tmp/python-psdrv" && setsid -w "$prefix/bin/psdrv" page.calls) ||
    fail "psdrv could not print the Python program's calls"
  cmp -s "$tmp/python/PAGE.PS" "$tmp/python-psdrv/PAGE.PS" ||
    fail "the Python program's document differs from psdrv's"
  # The module takes the library of its own install first, also without
  # LD_LIBRARY_PATH.
  library=$(cd "$tmp" && PYTHONPATH=$python_path "$python" -c \
    'import psdrv._library as l; print(l.lib._name)')
  [ "$library" = "$prefix/lib/libpsdrv.so.0" ] || fail "the module loaded $library"
else
  echo "install test: the Python module is not run in a build with sanitizers"
fi
echo "install test: passed"
