#!/usr/bin/env bash
# Builds the four file-reader fuzz targets with clang in build-fuzz/ and runs each for a bounded
# time (FUZZ_SECONDS, default 30) from the committed seeds. New inputs and findings go to a
# temporary folder; the run fails, and keeps that folder, when any target finds a fault.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-30}"
# board_request: the highscore board's requests, from the parser to the rules and the store.
targets=(settings picpack soundpack recording board_request)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_FUZZ=ON \
  -DVM_BUILD_TESTS=OFF -DVM_BUILD_BENCH=OFF -DVM_BUILD_BOARD=ON \
  -DCMAKE_PROJECT_INCLUDE="$PWD/tests/fuzz/hook.cmake" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzzers

work="$(mktemp -d "${TMPDIR:-/tmp}/vm-fuzz.XXXXXX")"
# Each target fuzzes in a child process that is restarted after a finding, so a known fault does
# not end the run early and every distinct finding of the whole time is kept. Allocations far
# beyond what a few-KB file needs count as findings, as an out-of-memory would on a smaller
# machine. The seeds are only read; new inputs go to the temporary corpus.
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/findings"
  ./build-fuzz/fuzz_"$t" -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
    -max_total_time="$seconds" -timeout=10 -malloc_limit_mb=128 -rss_limit_mb=2048 \
    -artifact_prefix="$work/$t/findings/" \
    "$work/$t/corpus" "tests/fuzz/corpus/$t" >"$work/$t/log" 2>&1 &
done
wait || true

failed=0
for t in "${targets[@]}"; do
  # The last progress line: "#<runs>: cov: ... time: <seconds>s ...".
  last="$(grep -E '^#[0-9]+: cov:' "$work/$t/log" | tail -1 || true)"
  runs="$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")"
  time="$(sed -E 's/.* time: ([0-9]+)s.*/\1/' <<<"$last")"
  rate="?"
  if [[ "$runs" =~ ^[0-9]+$ && "$time" =~ ^[0-9]+$ && "$time" -gt 0 ]]; then rate=$((runs / time)); fi
  found="$(find "$work/$t/findings" -type f | wc -l)"
  echo "fuzz_$t: ${runs:-?} runs in ${time:-?} s (${rate}/s), $found finding(s)"
  if [ "$found" -ne 0 ] || ! grep -q 'INFO: exiting: 0' "$work/$t/log"; then
    failed=1
    echo "--- fuzz_$t: faults found ---"
    grep -E 'ERROR|SUMMARY' "$work/$t/log" | sort | uniq -c | sort -rn | head -n 10 || true
  fi
done

if [ "$failed" -ne 0 ]; then
  echo "Findings and logs kept in $work; copy reproducers to tests/fuzz/crashes/<target>/." >&2
  exit 1
fi
rm -rf "$work"
