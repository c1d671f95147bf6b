#!/usr/bin/env bash
# Another X client takes the window away: xdotool windowclose destroys it, xdotool windowkill
# cuts the game's connection to the X server. The program cannot save then, but it must end
# promptly and leave the settings file whole. Each is tried three times, since the way out
# runs through exit handlers whose outcome depends on timing.
source "$(dirname "$0")/lib.sh"
e2e_begin foreign_close
start_xvfb

# A settings file from a normal quit, to see that nothing breaks it.
start_at_main_menu
quit_from_main_menu
cp "$PROG_DIR/marivo.ini" "$WORK/before.ini"

for how in windowclose windowkill; do
  for round in 1 2 3; do
    start_at_main_menu
    xdotool "$how" "$WIN"
    stopped=$((SECONDS + 15))
    while game_alive && [ $SECONDS -lt $stopped ]; do sleep 0.1; done
    if game_alive; then
      snap "$how-hangs"
      fail "xdotool $how (round $round): the program still runs 15 s later"
    fi
    wait_exit 1
    log "xdotool $how, round $round: status $GAME_STATUS; $(head -1 "$GAME_ERR" | cut -c1-100)"
    dump_settings "$PROG_DIR/marivo.ini"
    cmp -s "$WORK/before.ini" "$PROG_DIR/marivo.ini" || log "the settings file was rewritten"
  done
done
