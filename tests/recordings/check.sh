#!/usr/bin/env bash
# Verifies the recorded games of this folder with a checker (the desktop's "marivo --verify",
# or the browser build's "node marivo-verify.js") and compares each line with expected.txt.
# A rule that changed shows as "mismatch at frame N": the frame of the first differing digest.
#   check.sh CHECKER...      e.g. check.sh build-test/marivo --verify
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: $0 CHECKER..." >&2; exit 2; }
status=0
said=$(mktemp)
trap 'rm -f "$said"' EXIT
while read -r name expected; do
  [ -n "$name" ] || continue
  got=$("$@" "$here/$name" 2>"$said")
  if [ "$got" = "$expected" ]; then
    echo "$name: $got"
  else
    echo "DIFFERENT $name: expected \"$expected\", got \"$got\" $(cat "$said")" >&2
    status=1
  fi
done <"$here/expected.txt"
exit $status
