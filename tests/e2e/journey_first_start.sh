#!/usr/bin/env bash
# A first start (no settings file) keeps the system about as loud as it was: "Gesamt" begins
# at the step nearest the system's level, and the level is back after the quit. Without a
# system control the first step stays at full, as before.
source "$(dirname "$0")/lib.sh"
e2e_begin first_start
source "$(dirname "$0")/wayout.sh"
start_xvfb

log "-- the system at 40 %"
rm -f "$SETTINGS_FILE"
set_mixer 26214
wayout_start
# Step 4 (26217) is three above the system's level, step 3 6550 below: step 4 it is.
[ "$(mixer)" = "26217 26217" ] || fail "a first start at 26214 set the mixer to '$(mixer)', not step 4"

# The game's one helper, the volume watcher, holds nothing of the game's: no terminal, no
# file, no folder; only its connection to the game.
watcher=$(grep -ls "^PPid:[[:space:]]*$GAME_PID\$" /proc/[0-9]*/status | sed 's#/proc/\([0-9]*\)/status#\1#' | xargs || true)
[ "$(echo "$watcher" | wc -w)" -eq 1 ] || fail "expected one helper process, found '$watcher'"
fds=$(for fd in /proc/"$watcher"/fd/*; do readlink "$fd"; done | sed 's/socket:.*/socket/' | sort | tr '\n' ' ')
[ "$fds" = "/dev/null /dev/null /dev/null socket " ] || fail "the watcher holds: $fds"
[ "$(readlink /proc/"$watcher"/cwd)" = / ] || fail "the watcher stays in $(readlink /proc/"$watcher"/cwd)"
quit_from_main_menu
[ "$(mixer)" = "26214 26214" ] || fail "the mixer holds '$(mixer)' after the quit"
# The game collects its helper at the end: nothing is left, not even a finished process.
! kill -0 "$watcher" 2>/dev/null || fail "the watcher outlived the game ($(grep State /proc/"$watcher"/status))"
dump_settings "$SETTINGS_FILE"
expect_setting MasterVolume 4

log "-- the next start keeps the stored step"
set_mixer 60000
wayout_start
[ "$(mixer)" = "26217 26217" ] || fail "the stored step 4 gave '$(mixer)'"
quit_from_main_menu
[ "$(mixer)" = "60000 60000" ] || fail "the mixer holds '$(mixer)' after the quit"

log "-- no system control"
rm -f "$SETTINGS_FILE" "$MIXER"
wayout_start
quit_from_main_menu
dump_settings "$SETTINGS_FILE"
expect_setting MasterVolume 10
