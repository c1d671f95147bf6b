#!/usr/bin/env bash
# First start: the main menu, every page reached by keys and left again, help opened from the
# main menu (by the desktop's opener, and without one), the quit question answered "Nein" and
# then "Ja". The settings file of a first start holds the defaults and lies in the player's
# data folder.
source "$(dirname "$0")/lib.sh"
e2e_begin menus
start_xvfb
# The system's opener is a stand-in that writes down what it was asked to open, so the
# journey sees whether help really asked for the help document; it fails while a flag file
# says so.
mkdir -p "$WORK/bin"
cat >"$WORK/bin/xdg-open" <<EOF
#!/bin/sh
[ -e "$WORK/opener-fails" ] && exit 4
printf '%s\n' "\$*" >>"$WORK/opened.txt"
EOF
chmod +x "$WORK/bin/xdg-open"
export PATH="$WORK/bin:$PATH"
start_at_main_menu
expect_selected 0 main 10 18 6

# Down walks the entries, Up wraps from the first to the last.
key Down
expect_selected 1 main 10 18 6
key Down Down
expect_selected 3 main 10 18 6
key Up Up Up
expect_selected 0 main 10 18 6
key Up
expect_selected 5 main 10 18 6
key Tab
expect_selected 0 main 10 18 6

# Highscores, viewed: the default table and "Weiter".
key Down
key Return
wait_page highscores
expect_selected 0 highscores 150 18 1
key Return
wait_page main

# Settings and its three sub-pages; each returns to the settings page with entry 0 selected.
key Down Down
key Return
wait_page settings
expect_selected 0 settings 32 18 4
key Return
wait_page general
expect_selected 0 general 34 22 2
key Escape
wait_page settings
key Down
expect_selected 1 settings 32 18 4
key Return
wait_page keys
expect_selected 0 keys 34 18 4
key Escape
wait_page settings
expect_selected 0 settings 32 18 4
key Down Down
key space
wait_page sound
expect_selected 0 sound 32 18 3
key Escape
wait_page settings
key Down Down Down
expect_selected 3 settings 32 18 4 # "Zurück" stands 4 pixels lower; its band still overlaps
key Return
wait_page main

# Information, left with Escape.
key Down Down Down Down
expect_selected 4 main 10 18 6
key Return
wait_page info
key Escape
wait_page main

# Help opens the help document through the system and leaves the main menu where it is.
key Down Down Down
expect_selected 3 main 10 18 6
key Return
help_url="file://$(readlink -f "$DATA_DIR")/marivo.html"
for _ in $(seq 50); do
  [ -s "$WORK/opened.txt" ] && break
  sleep 0.1
done
game_alive || fail "the game ended after 'Hilfe anzeigen'"
[ -s "$WORK/opened.txt" ] || fail "'Hilfe anzeigen' asked the system to open nothing"
[ "$(cat "$WORK/opened.txt")" = "$help_url" ] ||
  fail "'Hilfe anzeigen' opened '$(cat "$WORK/opened.txt")', expected '$help_url'"
[ -s "$DATA_DIR/marivo.html" ] || fail "the help document is not installed in the data folder"
log "help opened $help_url"
wait_page main
expect_selected 3 main 10 18 6

# Without a working opener the player is told where the help file is, in a box and on stderr.
touch "$WORK/opener-fails"
key Return
end=$((SECONDS + 15))
box=
while [ $SECONDS -lt $end ] && [ -z "$box" ]; do
  box=$(xwininfo -root -tree 2>/dev/null | awk '/"Hilfe"/ {print $1; exit}')
  sleep 0.1
done
[ -n "$box" ] || fail "no note about the help file"
snap help-note
grep -qF "$DATA_DIR/marivo.html" "$GAME_ERR" || fail "the help file's place is not on stderr: $(cat "$GAME_ERR")"
dismiss_box "$box"
focus_game
wait_page main
expect_selected 3 main 10 18 6
rm "$WORK/opener-fails"

# Escape asks the quit question; Escape there means "Nein".
key Escape
wait_page quit
key Escape
wait_page main
[ ! -e "$SETTINGS_FILE" ] || fail "settings written before the end"

quit_from_main_menu

dump_settings "$SETTINGS_FILE"
[ "$(stat -c %s "$SETTINGS_FILE")" -eq 599 ] || fail "settings file is not 599 bytes"
[ -z "$(find "$WORK/prefix" -name 'marivo.ini*')" ] || fail "settings written beside the installed program"
expect_setting MasterVolume 10
expect_setting EffectsVolume 10
expect_setting SeaVolume 10
expect_setting MenuMovement 0
expect_setting KeyLeft 37
expect_setting KeyRight 39
expect_setting KeyUp 38
expect_setting KeyDown 40
expect_setting KeyExtra 32
for row in 0 1 2 3 4; do
  expect_setting "HighscoreScore$row" 0
  expect_setting "HighscoreLevel$row" 1
  expect_setting "HighscoreName$row" ..........
done
expect_setting FolderText "$USER_DIR/"
