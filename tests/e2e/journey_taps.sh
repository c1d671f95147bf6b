#!/usr/bin/env bash
# Short taps in a game: keys pressed and released at once (shorter than a game frame) still
# hop, in every direction, the first one out of "Bereit ?" included.
source "$(dirname "$0")/lib.sh"
e2e_begin taps
start_xvfb
start_at_main_menu
key Return
wait_game_screen
"$POND_BOT" -d "$DISPLAY" --tap --timeout 60 --log "$WORK/bot.log" moves ||
  { snap taps; fail "a short tap did not move the frog (see bot.log)"; }
log "taps: $(grep -c 'hop ' "$WORK/bot.log") hops by taps, each one arrived"
kill -TERM "$GAME_PID"
wait_exit 10
