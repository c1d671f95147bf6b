#!/usr/bin/env bash
# The whole site on this machine: builds the highscore board marivo-board and the browser
# version of the game, then serves both at http://127.0.0.1:8080/ (the game at /, the list at
# /weltrangliste), the board kept in SQLite (board.sqlite in the data folder,
# $XDG_DATA_HOME/vantrel-marivolant/). Further arguments go to marivo-board, for instance
# `--database postgresql://board@127.0.0.1/board`. Ctrl+C ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh board
./scripts/web.sh
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
cmake -S . -B build-board -DCMAKE_BUILD_TYPE=Release -DVM_BUILD_TESTS=OFF -DVM_BUILD_BENCH=OFF \
  -DVM_BUILD_BOARD=ON >/dev/null
cmake --build build-board -j"$jobs" --target marivo-board
echo "The board: http://127.0.0.1:8080/weltrangliste (Ctrl+C ends)"
exec ./build-board/marivo-board --listen 127.0.0.1:8080 --site "$PWD/build-web/site" "$@"
