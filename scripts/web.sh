#!/usr/bin/env bash
# The game in a browser.
#   ./scripts/web.sh          builds the page into build-web/site (static files for any host)
#   ./scripts/web.sh serve    builds, then serves it at http://127.0.0.1:8000/
#   ./scripts/web.sh test     builds, then plays a journey in headless Chromium
# Installs what it needs (Debian's emscripten, python3, chromium for the test) when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=${1:-build}

need=(emscripten python3)
[ "$mode" = test ] && need+=(chromium)
missing=()
for p in "${need[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Emscripten's tools run on node, which does not look in Debian's module folder by itself.
export NODE_PATH=/usr/share/nodejs
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

# The packs are drawn and synthesised by the native generator.
cmake -S . -B build-web/host -DCMAKE_BUILD_TYPE=Release -DVM_BUILD_TESTS=OFF -DVM_BUILD_BENCH=OFF >/dev/null
cmake --build build-web/host --target packs -j"$jobs"

emcmake cmake -S . -B build-web/wasm -DCMAKE_BUILD_TYPE=Release \
  -DVM_WEB_PACKS="$root/build-web/host" -DVM_WEB_SITE="$root/build-web/site" >/dev/null
cmake --build build-web/wasm -j"$jobs"
echo "The page: $root/build-web/site"

case "$mode" in
  build) ;;
  serve)
    echo "Playing at http://127.0.0.1:8000/ (Ctrl+C ends)"
    exec python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web/site ;;
  test)
    exec python3 tests/web/journey.py build-web/site "${@:2}" ;;
  *) echo "usage: $0 [serve|test]" >&2; exit 2 ;;
esac
