#!/usr/bin/env bash
# Every way out in the main menu at rest: the quit is honoured within 3 s, the system
# volume is back within 1 s after the end (a kill and a crash included), the settings file is
# whole afterwards, and no helper process stays behind.
source "$(dirname "$0")/lib.sh"
e2e_begin wayout_rest
source "$(dirname "$0")/wayout.sh"
start_xvfb
make_golden_ini
for way in escape button term term-hup term-twice int int-ignored hup quit kill segv abrt; do
  log "-- rest: $way"
  way_out rest "$way"
done
cat "$RESULTS"
