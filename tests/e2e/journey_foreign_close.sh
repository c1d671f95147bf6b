#!/usr/bin/env bash
# Another X client takes the window away: xdotool windowclose destroys it, xdotool windowkill
# cuts the game's connection to the X server. Xlib then ends the program with status 1 before
# it can save; it must end promptly, and the settings file must stay whole: the old file as it
# was, or, should the program get to its save, a complete new one. Each is tried three times,
# since the way out runs through exit handlers whose outcome depends on timing.
source "$(dirname "$0")/lib.sh"
e2e_begin foreign_close
start_xvfb

# A settings file from a normal quit, to see that nothing breaks it.
start_at_main_menu
quit_from_main_menu
cp "$SETTINGS_FILE" "$WORK/before.ini"
written=$(stat -c '%i %y' "$SETTINGS_FILE") # replaced or written in place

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
    if grep -E -m1 'Sanitizer|runtime error' "$GAME_ERR" >&2; then
      fail "xdotool $how (round $round): a sanitizer report on the way out"
    fi
    dump_settings "$SETTINGS_FILE"
    [ "$(stat -c %s "$SETTINGS_FILE")" -eq 599 ] || fail "xdotool $how: the settings file is not 599 bytes"
    leftovers=$(find "$USER_DIR" -name 'marivo.ini?*' | head -3)
    [ -z "$leftovers" ] || fail "xdotool $how: half-written settings left behind: $leftovers"
    case $GAME_STATUS in
      1) cmp -s "$WORK/before.ini" "$SETTINGS_FILE" ||
        fail "xdotool $how (round $round): the program ended unsaved (status 1) but the settings file changed" ;;
      0) [ "$(stat -c '%i %y' "$SETTINGS_FILE")" != "$written" ] ||
        fail "xdotool $how (round $round): status 0 without the settings file being written"
        log "the settings file was rewritten whole" ;;
      *) fail "xdotool $how (round $round): the program ended with status $GAME_STATUS" ;;
    esac
    cp "$SETTINGS_FILE" "$WORK/before.ini"
    written=$(stat -c '%i %y' "$SETTINGS_FILE") # replaced or written in place
  done
done
