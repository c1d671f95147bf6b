#!/usr/bin/env bash
# The game on Wayland, natively: under a headless sway (run as a user of its own) the game
# starts with only WAYLAND_DISPLAY to go by, shows the title with the main menu, takes a menu
# key, switches to full screen and back with Alt+Enter, and quits from the menu with status 0.
# Every wtype call makes sway move the keyboard focus away and back, which pauses a game: so
# this journey checks menus and full screen, not play.
source "$(dirname "$0")/lib.sh"
e2e_begin wayland
for cmd in sway swaymsg grim wtype python3 convert; do
  command -v "$cmd" >/dev/null || skip "$cmd is not installed"
done

# sway refuses root: as root everything of the session runs as a user of its own (one no
# other journey uses), which owns the session's folders and nothing else.
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || skip "setpriv is not installed"
  WL_USER=64991
  RUN_AS=(setpriv --reuid=$WL_USER --regid=$WL_USER --clear-groups)
  chmod 755 "$WORK/prefix" "$WORK/prefix/games" "$WORK/prefix/lib" "$WORK/prefix/lib/games" "$PROG_DIR"
else
  WL_USER=$(id -u)
  RUN_AS=()
fi
RUNTIME=$WORK/runtime
mkdir -p "$RUNTIME"
chmod 700 "$RUNTIME"
[ "$(id -u)" -eq 0 ] && chown -R "$WL_USER:$WL_USER" "$RUNTIME" "$HOME" "$XDG_DATA_HOME"

# A 1600 x 1200 output: the window mode's 2x picture floats in the middle, and full screen
# shows it at the same place (a whole multiple that covers 4/5 of the output).
cat >"$WORK/sway.config" <<'CONFIG'
output HEADLESS-1 resolution 1600x1200
default_floating_border none
for_window [app_id="vantrel-marivolant"] floating enable, border none
CONFIG
chmod 644 "$WORK/sway.config"

# The prefix of a command in the session, as its user (for sway itself, before its sockets
# exist, without them).
session() {
  SESSION=("${RUN_AS[@]}" env -u DISPLAY -u WAYLAND_DISPLAY -u SWAYSOCK XDG_RUNTIME_DIR="$RUNTIME" HOME="$HOME")
  [ -n "${WL_DISPLAY:-}" ] && SESSION+=(WAYLAND_DISPLAY="$WL_DISPLAY")
  [ -n "${SWAYSOCK:-}" ] && SESSION+=(SWAYSOCK="$SWAYSOCK")
  return 0
}
in_session() { session; "${SESSION[@]}" "$@"; }

# Started with exec, so that the recorded id is the compositor's own.
session
(exec "${SESSION[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$WORK/sway.config") >"$WORK/sway.log" 2>&1 &
PIDS+=($!)
SWAY_PID=$!
for _ in $(seq 100); do
  WL_DISPLAY=$(find "$RUNTIME" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' | head -1)
  SWAYSOCK=$(find "$RUNTIME" -maxdepth 1 -type s -name 'sway-ipc.*' | head -1)
  [ -n "$WL_DISPLAY" ] && [ -n "$SWAYSOCK" ] && break
  kill -0 "$SWAY_PID" 2>/dev/null || fail "sway did not start: $(tail -5 "$WORK/sway.log")"
  sleep 0.1
done
[ -n "$WL_DISPLAY" ] && [ -n "$SWAYSOCK" ] || fail "sway made no Wayland socket"
log "sway on $WL_DISPLAY"

# The seat has no keyboard of its own: one virtual keyboard stays for the whole journey, so
# the game holds a keyboard when the keys of the calls below arrive (a keyboard that comes
# with the keys is bound too late for them).
session
(exec "${SESSION[@]}" wtype -s 3600000 -k F24) &
PIDS+=($!)
sleep 0.5
press() { in_session wtype "$@"; }

# The game window in sway's tree: "app_id shell fullscreen_mode x y w h", empty when none.
game_node() {
  in_session swaymsg -t get_tree -r 2>/dev/null | python3 -c '
import json, sys
def walk(n):
    if n.get("app_id") == "vantrel-marivolant":
        r = n["rect"]
        print(n["app_id"], n.get("shell"), n.get("fullscreen_mode"), r["x"], r["y"], r["width"], r["height"])
        sys.exit(0)
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))'
}

# The picture as the output shows it (2x at (160, 120)), back at 640 x 480, for the screen tool.
shoot() {
  in_session grim -t ppm - >"$WORK/output.ppm" || fail "grim took no screenshot"
  convert "$WORK/output.ppm" -crop 1280x960+160+120 +repage -sample 50% "$WORK/picture.ppm"
}
look() { "$SCREEN_TOOL" -f "$WORK/picture.ppm" "$@"; }
wl_snap() {
  STEP=$((STEP + 1))
  convert "$WORK/output.ppm" "$(printf '%s/shots/%02d-%s.png' "$WORK" "$STEP" "$1")" 2>/dev/null || true
}

# Waits until the main menu stands with entry $1 highlighted.
wait_main_menu() {
  local want=$1 end=$((SECONDS + ${2:-20})) got=
  while [ $SECONDS -lt $end ]; do
    game_alive || fail "the game ended while waiting for the main menu"
    shoot
    if look frame 220 177 200 126 >/dev/null 2>&1; then
      got=$(look selected 228 177 184 187 18 6 2>/dev/null) || got=
      [ "$got" = "$want" ] && return 0
    fi
    sleep 0.2
  done
  wl_snap "no-main-menu-$want"
  fail "no main menu with entry $want highlighted (last: ${got:-no menu})"
}

# Waits until sway shows the game window in the given full-screen mode (0 or 1).
wait_mode() {
  local want=$1 end=$((SECONDS + 10)) node=
  while [ $SECONDS -lt $end ]; do
    node=$(game_node)
    [ "$(cut -d' ' -f3 <<<"$node")" = "$want" ] && { echo "$node"; return 0; }
    sleep 0.2
  done
  fail "the game window is not in full-screen mode $want: ${node:-no window}"
}

# Under the sanitizers the leak check stays off for this one run: SDL 2.26's Wayland backend
# leaves a keyboard state (libxkbcommon) for every keyboard that came and went, and buffers of
# the libraries it unloads at its end. Memory errors are still caught; our own leaks are
# looked for by every other journey.
GAME_ENV=(-u DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$RUNTIME" WAYLAND_DISPLAY="$WL_DISPLAY"
          HOME="$HOME" XDG_DATA_HOME="$XDG_DATA_HOME"
          ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
start_game
node=
for _ in $(seq 150); do
  game_alive || fail "the game ended at start: $(tail -5 "$GAME_ERR")"
  node=$(game_node)
  [ -n "$node" ] && break
  sleep 0.2
done
[ -n "$node" ] || fail "no window with the app id vantrel-marivolant"
read -r app shell mode x y w h <<<"$node"
log "window $app ($shell) ${w}x$h at ($x, $y), full screen $mode"
[ "$shell" = xdg_shell ] || fail "the game window is not a native Wayland window ($shell)"
[ "${w}x$h" = 1280x960 ] && [ "$mode" = 0 ] || fail "the window mode is ${w}x$h, full screen $mode"

# The title screen with the main menu, the pads on the title among it.
wait_main_menu 0 30
green=$(look count green 0 0 640 480) || fail "the screen tool could not count"
[ "$green" -gt 20000 ] || fail "the title shows only $green pixels of pad green"
wl_snap title
log "the title and the main menu on screen"

# A menu key.
press -k Down
wait_main_menu 1
log "Down moved the highlight to the second entry"

# Alt+Enter: full screen and back, the menu shown throughout.
press -M alt -k Return -m alt
read -r _ _ _ x y w h <<<"$(wait_mode 1)"
[ "${w}x$h" = 1600x1200 ] || fail "full screen covers ${w}x$h"
wait_main_menu 1
wl_snap full-screen
log "Alt+Enter: full screen ${w}x$h"
press -M alt -k Return -m alt
read -r _ _ _ x y w h <<<"$(wait_mode 0)"
[ "${w}x$h" = 1280x960 ] || fail "back in the window mode at ${w}x$h"
wait_main_menu 1
wl_snap window-again
log "Alt+Enter again: the window ${w}x$h"

# Quit: up twice to "Beenden", Enter, and "Ja" on the question.
press -k Up
wait_main_menu 0
press -k Up
wait_main_menu 5
press -k Return
end=$((SECONDS + 15))
until shoot && look frame 220 210 200 60 >/dev/null 2>&1; do
  [ $SECONDS -lt $end ] || { wl_snap no-quit-page; fail "no quit question"; }
  game_alive || fail "the game ended before the quit question"
  sleep 0.2
done
sleep 1  # the panel at rest
press -k Return
wait_exit 20
[ "$GAME_STATUS" -eq 0 ] || fail "the game ended with status $GAME_STATUS: $(tail -5 "$GAME_ERR")"
log "quit from the menu, status 0"
