#!/usr/bin/env bash
# Sets up what is missing, builds the game and starts it. Extra arguments go to the game
# (for instance WINDOW).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVM_BUILD_TESTS=OFF -DVM_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target marivo
exec ./build/marivo "$@"
