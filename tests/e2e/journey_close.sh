#!/usr/bin/env bash
# The window closed: during a game (the close button's message, and SIGTERM, which the game
# turns into the same quit) the program saves and ends, and the game's score is not entered;
# during a key capture the half-captured key gets its old value back before the save.
source "$(dirname "$0")/lib.sh"
e2e_begin close
start_xvfb
CLOSE_TOOL=$E2E_TOOLS/e2e_xclose
[ -x "$CLOSE_TOOL" ] || fail "missing $CLOSE_TOOL"

close_game() {
  case $1 in
    button) "$CLOSE_TOOL" "$WIN" ;;
    term) kill -TERM "$GAME_PID" ;;
  esac
}

# After its normal way out a game closed by SIGTERM ends by that signal, as the shell sees it.
closed_status() {
  case $1 in
    term) echo 143 ;;
    *) echo 0 ;;
  esac
}

to_game_and_hop() {
  start_at_main_menu
  key Return
  wait_game_screen
  "$POND_BOT" -d "$DISPLAY" --timeout 60 --log "$WORK/bot.log" moves || { snap moves; fail "the frog does not move"; }
}

for how in button term; do
  log "-- closed during a game ($how)"
  rm -f "$SETTINGS_FILE"
  to_game_and_hop
  close_game $how
  wait_exit 15
  [ "$GAME_STATUS" -eq "$(closed_status $how)" ] || fail "closing during a game ($how) ended with status $GAME_STATUS"
  dump_settings "$SETTINGS_FILE"
  expect_setting HighscoreScore0 0 # no highscore entry after a close
  expect_setting HighscoreName0 ..........
done

for how in button term; do
  log "-- closed during a key capture ($how)"
  rm -f "$SETTINGS_FILE"
  start_at_main_menu
  open_settings_page keys
  key Return # "Links" captures
  key a      # Links = A; now "Rechts" waits
  sleep 0.3
  # "Rechts" shows the highlighted "..." of a waiting capture.
  waiting=$(screen_number count highlight 290 223 100 16) || exit 1
  [ "$waiting" -gt 3 ] || { snap no-capture; fail "no capture on Rechts"; }
  snap capturing-right
  close_game $how
  wait_exit 15
  [ "$GAME_STATUS" -eq "$(closed_status $how)" ] || fail "closing during a capture ($how) ended with status $GAME_STATUS"
  dump_settings "$SETTINGS_FILE"
  expect_setting KeyLeft 65
  expect_setting KeyRight 39 # restored, not the waiting marker 254
  expect_setting KeyUp 38
  expect_setting KeyDown 40
done

# A note that waits for the player (here: help without a working browser) holds the game's
# main thread. A logout's SIGTERM and SIGHUP close it, and the game saves and ends as at any
# other moment; killed outright, the game takes its note with it, and neither the note nor
# the dead game's window stays on the screen.
mkdir -p "$WORK/bin"
printf '#!/bin/sh\nexit 4\n' >"$WORK/bin/xdg-open"
chmod +x "$WORK/bin/xdg-open"
help_note() { xwininfo -root -tree 2>/dev/null | awk '/"Hilfe"/ {print $1; exit}'; }
wait_help_note() {
  local end=$((SECONDS + 15))
  while [ $SECONDS -lt $end ]; do
    [ -n "$(help_note)" ] && return 0
    game_alive || fail "the game ended instead of showing the help note"
    sleep 0.1
  done
  snap no-help-note
  fail "no note about the help file"
}
for how in logout kill; do
  log "-- closed while the help note waits ($how)"
  rm -f "$SETTINGS_FILE"
  PATH="$WORK/bin:$PATH" start_at_main_menu
  key F1
  wait_help_note
  if [ $how = logout ]; then
    kill -TERM "$GAME_PID"
    kill -HUP "$GAME_PID"
    wait_exit 15
    case $GAME_STATUS in 143 | 129) ;; *) fail "the game ended with status $GAME_STATUS" ;; esac
    dump_settings "$SETTINGS_FILE"
  else
    kill -KILL "$GAME_PID"
    wait_exit 15
  fi
  for _ in $(seq 50); do
    [ -z "$(help_note)" ] && ! xdotool search --name "$GAME_TITLE" >/dev/null 2>&1 && break
    sleep 0.1
  done
  [ -z "$(help_note)" ] || { snap note-left; fail "the help note outlived the game ($how)"; }
  ! xdotool search --name "$GAME_TITLE" >/dev/null 2>&1 || { snap window-left; fail "the game's window outlived the game ($how)"; }
done
