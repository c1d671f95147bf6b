#!/usr/bin/env bash
# Builds everything with the address and undefined-behaviour sanitizers in build-asan/ and runs
# the whole test suite there. The end-to-end journeys (label e2e) drive the installed program
# under a virtual display in real time and are left to the normal build.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_SANITIZE=ON -DVM_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"

# Any finding ends the test that made it, with the report in its output; leaks count too.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -LE e2e
