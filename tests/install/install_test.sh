#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a user would:
# only the public header is installed, a C host builds against the library
# through pkg-config and through find_package(psdrv) and prints a document
# with the installed driver files, and the installed psdrv runs the shipped
# example without any path option.
#
#   install_test.sh BUILD_DIR SOURCE_DIR C_COMPILER GENERATOR [C_FLAGS]
set -euo pipefail
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd) cc=$3 generator=$4 cflags=${5:-}

tmp=$(cd "$(mktemp -d /tmp/psdrv-install-XXXXXX)" && pwd -P)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

# What the install holds.
headers=$(cd "$prefix/include" && find . -type f | sort)
[ "$headers" = "./psdrv/psdrv.h" ] || fail "installed headers: $headers"
for file in bin/psdrv share/man/man1/psdrv.1 share/psdrv/ps1.pre share/psdrv/ps2.pre \
            share/psdrv/PRTRERR.STR share/psdrv/POSTSCPT.CNF \
            share/doc/psdrv/examples/shapes.calls; do
  [ -f "$prefix/$file" ] || fail "missing $file"
done
pc=$(find "$prefix" -name psdrv.pc)
[ -n "$pc" ] || fail "no psdrv.pc"
if find "$prefix" -name '*.a' | grep -q .; then fail "static libraries installed"; fi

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

# The installed psdrv, its driver files and the shipped example.
"$prefix/bin/psdrv" --help | grep -q "(default $prefix/share/psdrv)" ||
  fail "the installed psdrv does not default to the installed driver files"
mkdir -p "$tmp/example"
(cd "$tmp/example" && setsid -w "$prefix/bin/psdrv" "$prefix/share/doc/psdrv/examples/shapes.calls") ||
  fail "psdrv could not run the example"
grep -q '%%EOF' "$tmp/example/SHAPES.PS" || fail "the example printed no document"

# The resident interpreter's worker, where psdrv was built with Ghostscript:
# the installed psdrv prints the example straight to a PDF through it.
if [ -x "$build/psdrv-interpreter" ]; then
  [ -x "$prefix/libexec/psdrv/psdrv-interpreter" ] || fail "missing libexec/psdrv/psdrv-interpreter"
  sed 's/ file=SHAPES.PS/ port=interpreter/' "$prefix/share/doc/psdrv/examples/shapes.calls" |
    (cd "$tmp/example" && setsid -w "$prefix/bin/psdrv" --interpreter-output SHAPES.PDF -) ||
    fail "psdrv could not print the example through the interpreter"
  head -c 5 "$tmp/example/SHAPES.PDF" | grep -q '^%PDF-' || fail "the interpreter made no PDF"
fi
echo "install test: passed"
