#!/usr/bin/env bash
# Every recording given is verified by the desktop program and by the browser build's checker;
# both must print the same line and verify it (exit 1 otherwise, naming the file and the frame
# of the first differing digest as the checkers give it).
#   verify_both.sh MARIVO MARIVO_VERIFY_JS FILE...
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: $0 MARIVO MARIVO_VERIFY_JS FILE..." >&2; exit 2; }
native=$1 checker=$2
shift 2
export NODE_PATH=/usr/share/nodejs
status=0 n=0
for f in "$@"; do
  n=$((n + 1))
  desktop=$("$native" --verify "$f" 2>&1)
  browser=$(node "$checker" "$f" 2>&1)
  if [ "$desktop" != "$browser" ] || [[ $desktop != *" verified" ]]; then
    echo "DIFFERENT ${f}: desktop \"$desktop\", browser build \"$browser\"" >&2
    status=1
  fi
done
echo "$n recordings: desktop and browser build $([ $status -eq 0 ] && echo agree || echo DISAGREE)"
exit $status
