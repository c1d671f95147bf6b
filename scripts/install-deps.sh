#!/usr/bin/env bash
# Installs the Debian packages this game needs to build, test and run, but only those that
# are missing. Safe to run again.
set -euo pipefail

packages=(
  # build
  g++ cmake make pkg-config libsdl2-dev libasound2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # the picture generator rasterises its font from DejaVu
  libfreetype-dev fonts-dejavu-core
  # fuzzing with libFuzzer
  clang libclang-rt-14-dev
  # headless end-to-end runs
  xvfb xauth xdotool x11-utils imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
