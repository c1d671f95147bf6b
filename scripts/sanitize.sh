#!/usr/bin/env bash
# Builds everything with the address and undefined-behaviour sanitizers in build-asan/ and runs
# the whole test suite there, the end-to-end journeys of the installed program included (the
# package check runs in the normal suite only: a package holds the normal build).
# SANITIZE_E2E=0 leaves the journeys out; SANITIZE_CTEST_ARGS adds ctest arguments to both runs
# (for instance "-R Corpus").
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_SANITIZE=ON -DVM_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"

# Any finding ends the test that made it, with the report in its output; leaks count too, but
# not those of system libraries (listed in the suppressions). Some journeys run the program as
# another user, who may not read this clone (root's home is closed to others), and the
# sanitizers split their options at spaces: the suppressions are read from a copy in a folder
# of their own under /tmp.
suppressions=$(mktemp -d /tmp/vm-lsan.XXXXXX)
trap 'rm -rf "$suppressions"' EXIT
chmod 755 "$suppressions"
install -m 644 tests/robustness/lsan-suppressions.txt "$suppressions/"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$suppressions/lsan-suppressions.txt:print_suppressions=0}"
# The journeys play in real time against timeouts: they run after the unit tests, not beside
# them, so the slower sanitized program keeps its pace. Both parts run; either failing fails.
status=0
# shellcheck disable=SC2086  # the extra arguments are words on purpose
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -LE 'e2e|package' ${SANITIZE_CTEST_ARGS:-} || status=1
if [ "${SANITIZE_E2E:-1}" != 0 ]; then
  # shellcheck disable=SC2086
  ctest --test-dir build-asan --output-on-failure -j4 -L e2e ${SANITIZE_CTEST_ARGS:-} || status=1
fi
exit "$status"
