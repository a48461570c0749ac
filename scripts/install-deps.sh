#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, if missing,
# and those named as arguments (scripts/bench.sh adds Google Benchmark).
set -euo pipefail

# clang and its runtime libraries build the fuzz targets (libFuzzer, ASan, UBSan).
packages=(cmake g++ ninja-build make pkg-config libgtest-dev libgmock-dev ghostscript libgs-dev
  fonts-urw-base35 t1utils libcairo2-dev clang libclang-rt-14-dev "$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
