#!/usr/bin/env bash
# Every way out while a page slides: the quit is honoured within 3 s, the system
# volume is back within 1 s after the end (a kill and a crash included), the settings file is
# whole afterwards, and no helper process stays behind.
source "$(dirname "$0")/lib.sh"
e2e_begin wayout_slide
source "$(dirname "$0")/wayout.sh"
start_xvfb
make_golden_ini
for way in button term int hup quit kill segv abrt; do
  log "-- slide: $way"
  way_out slide "$way"
done
cat "$RESULTS"
