#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs the whole test suite: unit, integration
# and end-to-end tests, then the same suite under the address and undefined-behaviour
# sanitizers, a bounded fuzzing run of the file readers and the board's request handling, the
# browser build with its journeys in headless Chromium and Firefox ESR, and the highscore
# board's browser journey on the page it serves.
set -euo pipefail
cd "$(dirname "$0")/.."
# The suite depends on nothing of the caller's locale: typing umlauts with xdotool needs UTF-8.
export LC_ALL=C.UTF-8
unset LANGUAGE
./scripts/install-deps.sh test
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test -j"$(nproc)"
ctest --test-dir build-test --output-on-failure -j"$(nproc)"
./scripts/sanitize.sh
./scripts/fuzz.sh
./scripts/web.sh test
python3 tests/board/journey_board.py build-test/marivo-board build-web/site
