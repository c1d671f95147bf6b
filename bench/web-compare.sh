#!/usr/bin/env bash
# The browser journey with the page's cost measured side by side with another commit's build:
#   bench/web-compare.sh [REV]     (default b1611fa, the page before the audio worklet)
# Builds REV's page into build-web/compare-REV/site (from `git archive`, with this tree's
# packs), then runs ./scripts/web.sh test --compare on it; the journey prints both builds'
# figures ("web cost: ..." lines).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rev=${1:-b1611fa}
out=$root/build-web/compare-$rev
export NODE_PATH=/usr/share/nodejs
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))

./scripts/install-deps.sh web-test
cmake -S . -B build-web/host -DCMAKE_BUILD_TYPE=Release -DVM_BUILD_TESTS=OFF -DVM_BUILD_BENCH=OFF >/dev/null
cmake --build build-web/host --target packs -j"$jobs"
rm -rf "$out/src"
mkdir -p "$out/src"
git archive "$rev" | tar -x -C "$out/src"
emcmake cmake -S "$out/src" -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release \
  -DVM_WEB_PACKS="$root/build-web/host" -DVM_WEB_SITE="$out/site" >/dev/null
cmake --build "$out/wasm" -j"$jobs"
exec ./scripts/web.sh test --compare "$out/site" "${@:2}"
