#!/usr/bin/env bash
# Without an audio device the game runs silently: menus, the sound page (whose preview asks
# for sounds every frame), a game and the quit all work. With SDL's disk driver the mixed
# output is recorded, and once a game runs it holds sound (the sea loop).
source "$(dirname "$0")/lib.sh"
e2e_begin noaudio
start_xvfb

# One short session: sound page, a game with a few hops, back, quit.
session() {
  start_at_main_menu
  open_settings_page sound
  sleep 1 # the preview runs
  key Left # Gesamt 10 -> 9
  key Escape
  wait_page settings
  key Escape
  wait_page main
  key Return
  wait_game_screen
  "$POND_BOT" -d "$DISPLAY" --timeout 60 --log "$WORK/bot.log" moves ||
    { snap moves; fail "the frog does not move"; }
  leave_game_to_main_menu
  quit_from_main_menu
  dump_settings "$SETTINGS_FILE"
  expect_setting MasterVolume 9
  rm "$SETTINGS_FILE"
}

# The machine's own audio (this machine has no sound card), and a driver that is not there.
log "audio as the machine has it (SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-unset})"
session
log "an audio driver that does not exist"
GAME_ENV=(SDL_AUDIODRIVER=no-such-driver)
session

# The disk driver records what was mixed.
raw=$WORK/out.raw
GAME_ENV=(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$raw")
start_at_main_menu
[ -e "$raw" ] || fail "the disk audio driver was not opened"
sleep 1
menu_bytes=$(stat -c %s "$raw")
log "main menu: $menu_bytes bytes recorded, $(head -c "$menu_bytes" "$raw" | tr -d '\0' | wc -c) not zero"
key Return
wait_game_screen
sleep 2
total=$(stat -c %s "$raw")
game_bytes=$((total - menu_bytes))
[ "$game_bytes" -gt 20000 ] || fail "only $game_bytes bytes recorded during the game"
# (head reads the file itself, so no stage of the pipe is cut short)
loud=$(head -c "$total" "$raw" | tail -c "$game_bytes" | tr -d '\0' | wc -c)
log "game: $game_bytes bytes recorded, $loud not zero"
[ "$loud" -gt $((game_bytes / 10)) ] || fail "the game's audio is silent ($loud of $game_bytes bytes not zero)"
leave_game_to_main_menu
quit_from_main_menu
