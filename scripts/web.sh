#!/usr/bin/env bash
# The game in a browser.
#   ./scripts/web.sh          builds the page into build-web/site (static files for any host)
#   ./scripts/web.sh serve    builds, then serves it at http://127.0.0.1:8000/ (gzip when asked)
#   ./scripts/web.sh test     builds, then plays the journeys in headless Chromium (keyboard,
#                             phone, offline) and a shorter one in headless Firefox ESR
# Installs what it needs when missing (scripts/install-deps.sh web, or web-test for the test).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=${1:-build}

if [ "$mode" = test ]; then ./scripts/install-deps.sh web-test; else ./scripts/install-deps.sh web; fi

# Emscripten's tools run on node, which does not look in Debian's module folder by itself.
export NODE_PATH=/usr/share/nodejs
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

# The packs are drawn and synthesised by the native generator; the test also compares the
# browser build's games with the desktop program's.
cmake -S . -B build-web/host -DCMAKE_BUILD_TYPE=Release -DVM_BUILD_TESTS=OFF -DVM_BUILD_BENCH=OFF >/dev/null
if [ "$mode" = test ]; then
  cmake --build build-web/host --target packs marivo -j"$jobs"
else
  cmake --build build-web/host --target packs -j"$jobs"
fi

emcmake cmake -S . -B build-web/wasm -DCMAKE_BUILD_TYPE=Release \
  -DVM_WEB_PACKS="$root/build-web/host" -DVM_WEB_SITE="$root/build-web/site" >/dev/null
cmake --build build-web/wasm -j"$jobs"
echo "The page: $root/build-web/site"

case "$mode" in
  build) ;;
  serve)
    echo "Playing at http://127.0.0.1:8000/ (Ctrl+C ends)"
    exec python3 scripts/webserve.py build-web/site --port 8000 --bind 127.0.0.1 ;;
  test)
    rm -rf build-web/recordings
    VM_WEB_GAMES=build-web/recordings python3 tests/web/journey.py build-web/site "${@:2}"
    python3 tests/web/touch_journey.py build-web/site "${@:2}"
    python3 tests/web/offline_journey.py build-web/site "${@:2}"
    # The second engine over WebDriver BiDi; Debian's python3 holds its websocket module.
    /usr/bin/python3 tests/web/firefox_journey.py build-web/site "${@:2}"
    # Recorded games: the ones that pin the rules, a desktop game watched in the page and the
    # page's own games, and whatever the desktop journeys played, all computed alike.
    tests/recordings/check.sh node build-web/wasm/marivo-verify.js
    python3 tests/web/replay_journey.py build-web/site --native build-web/host/marivo \
      --node-checker build-web/wasm/marivo-verify.js \
      --desktop-recording tests/recordings/herons-items-deaths.vmrec --out build-web/recordings \
      "${@:2}"
    shopt -s nullglob
    exec tests/web/verify_both.sh build-web/host/marivo build-web/wasm/marivo-verify.js \
      tests/recordings/*.vmrec build-web/recordings/*.vmrec build-test/e2e-games/*/*.vmrec ;;
  *) echo "usage: $0 [serve|test]" >&2; exit 2 ;;
esac
