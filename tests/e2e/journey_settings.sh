#!/usr/bin/env bash
# The settings pages used as a player would: the four direction keys bound anew to A, D, W, S
# (and the next game steered with them while the cursor keys do nothing), the three volumes
# and the menu motion changed. Escape on the name entry stores the default name. After the
# quit the settings file holds every change; after a restart the pages show them unchanged.
source "$(dirname "$0")/lib.sh"
e2e_begin settings
start_xvfb
start_at_main_menu

# Einstellungen -> Tastaturbelegung; Enter on "Links" captures Links, Rechts, Rauf, Runter.
open_settings_page keys
key Return
sleep 0.3
snap capture-started
key a
key d
key w
key s
sleep 0.3
wait_page keys
expect_selected 4 keys 34 18 5 # the capture ends with "Zurück" selected
key Up Up Up Up
expect_selected 0 keys 34 18 5
screen save "$WORK/keys.ppm"
key Escape
wait_page settings

# Sound und Musik: Gesamt 10 -> 7, Meer 10 -> 5, Sound 10 -> 0 (Enter wraps) -> 4.
key Down Down
key Return
wait_page sound
key Left Left Left
key Down
expect_selected 1 sound 32 18 3
key Left Left Left Left Left
key Down
key Return
key Right Right Right Right
key Up Up
expect_selected 0 sound 32 18 3
wait_rest 5000 ${PAGE_RECT[sound]}
screen save "$WORK/sound.ppm"
key Escape
wait_page settings

# Allgemeines: Menübewegung Langsam -> Schnell -> Schneller, Left and Right again.
key Return
wait_page general
key Right Right
key Left
key Right
wait_rest 5000 ${PAGE_RECT[general]}
screen save "$WORK/general.ppm"
key Escape
wait_page settings
key Escape
wait_page main

# The next game: the cursor keys no longer start it, the new keys steer the frog.
key Return
wait_game_screen
hold Right Up
sleep 1
"$POND_BOT" -d "$DISPLAY" state >"$WORK/state.txt"
grep -q '^frog=-1,-1' "$WORK/state.txt" || { snap arrows-moved; fail "the cursor keys still move the frog: $(head -1 "$WORK/state.txt")"; }
"$POND_BOT" -d "$DISPLAY" --keys a,d,w,s --timeout 60 --log "$WORK/bot.log" moves ||
  { snap new-keys; fail "the frog does not follow the keys A, D, W, S"; }
snap moved-with-new-keys
key Escape # leave the game; its few points beat the empty table
wait_page highscores 20
key Escape # ends the name entry with the default name
sleep 0.5
wait_page highscores
key Escape
wait_page main
quit_from_main_menu

dump_settings "$SETTINGS_FILE"
expect_setting KeyLeft 65
expect_setting KeyRight 68
expect_setting KeyUp 87
expect_setting KeyDown 83
expect_setting KeyExtra 32
expect_setting MasterVolume 7
expect_setting SeaVolume 5
expect_setting EffectsVolume 4
expect_setting MenuMovement 2
expect_setting HighscoreName0 "Unbekannter Held"
expect_setting HighscoreLevel0 1
[ "$(setting HighscoreScore0)" -ge 5 ] || fail "the short game's score was not stored"

# Restart: the pages show what was set.
start_at_main_menu
open_settings_page general
# shellcheck disable=SC2086
screen_same "$WORK/general.ppm" ${PAGE_RECT[general]} || { snap general-restart; fail "menu motion not kept"; }
key Escape
wait_page settings
key Down
key Return
wait_page keys
# shellcheck disable=SC2086
screen_same "$WORK/keys.ppm" ${PAGE_RECT[keys]} || { snap keys-restart; fail "key page differs after the restart"; }
key Escape
wait_page settings
key Down Down
key Return
wait_page sound
# shellcheck disable=SC2086
screen_same "$WORK/sound.ppm" ${PAGE_RECT[sound]} || { snap sound-restart; fail "sound page differs after the restart"; }
key Escape
wait_page settings
key Escape
wait_page main
quit_from_main_menu
dump_settings "$SETTINGS_FILE"
expect_setting KeyLeft 65
expect_setting MasterVolume 7
expect_setting MenuMovement 2
