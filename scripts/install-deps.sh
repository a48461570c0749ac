#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, if missing,
# and those named as arguments. Google Benchmark builds the benchmarks, which
# the test command builds too, so that they keep building.
set -euo pipefail

# clang and its runtime libraries build the fuzz targets (libFuzzer, ASan, UBSan);
# python3 (Debian's, /usr/bin/python3) runs the tests of the Python module.
packages=(cmake g++ ninja-build make pkg-config libgtest-dev libgmock-dev ghostscript libgs-dev
  fonts-urw-base35 t1utils libcairo2-dev libbenchmark-dev clang libclang-rt-14-dev python3 "$@")

# cups: the tests print through a private scheduler of their own, with its
# daemon, clients, filters and sample drivers; they never use the system's
# scheduler. Its recommendations (avahi, colord, systemd) are not needed, so
# it is installed without them.
bare_packages=(cups)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
missing_bare=()
for p in "${bare_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing_bare+=("$p")
done

if ((${#missing[@]} + ${#missing_bare[@]})); then
  echo "installing: ${missing[*]} ${missing_bare[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  if ((${#missing[@]})); then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
  if ((${#missing_bare[@]})); then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing_bare[@]}"
  fi
fi
