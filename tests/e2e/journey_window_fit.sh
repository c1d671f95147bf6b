#!/usr/bin/env bash
# The window fits the screen: under a window manager with a panel (fluxbox and its toolbar)
# the windowed game takes the largest whole multiple of the picture whose picture and frame
# fit the usable area, and the picture and its frame lie wholly inside that area, also after
# full screen and back.
source "$(dirname "$0")/lib.sh"
e2e_begin window_fit
command -v fluxbox >/dev/null || skip "fluxbox is not installed"
command -v xprop >/dev/null || skip "xprop (x11-utils) is not installed"

# The first four numbers of a root window property: x y w h.
work_area() { xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= //p' | tr -d ',' | cut -d' ' -f1-4; }

# The game window's picture on the screen and the frame around it: "x y w h left right top bottom".
window_box() {
  local info x y w h extents
  info=$(xwininfo -id "$WIN" 2>/dev/null) || return 1
  x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
  w=$(awk '/^ *Width:/ {print $NF}' <<<"$info")
  h=$(awk '/^ *Height:/ {print $NF}' <<<"$info")
  extents=$(xprop -id "$WIN" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ',')
  echo "$x $y $w $h ${extents:-0 0 0 0}"
}

# Waits until the window's place, size and frame have stood still for a second.
settled_box() {
  local last='' now='' same=0 end=$((SECONDS + 15))
  while [ $SECONDS -lt $end ]; do
    game_alive || fail "the game ended while its window was placed"
    now=$(window_box) || now=
    if [ -n "$now" ] && [ "$now" = "$last" ]; then
      same=$((same + 1))
      [ $same -ge 5 ] && { echo "$now"; return 0; }
    else
      same=0
    fi
    last=$now
    sleep 0.2
  done
  fail "the game window did not stand still (last: $now)"
}

# The window mode: the expected multiple, picture and frame inside the usable area.
check_windowed() {
  local what=$1 scale=$2 box x y w h l r t b ax ay aw ah
  box=$(settled_box)
  read -r x y w h l r t b <<<"$box"
  read -r ax ay aw ah <<<"$AREA"
  log "$what: picture ${w}x$h at ($x, $y), frame $l $r $t $b, usable ${aw}x$ah at ($ax, $ay)"
  [ "$w" -eq $((640 * scale)) ] && [ "$h" -eq $((480 * scale)) ] ||
    { snap "$what"; fail "$what: the window is ${w}x$h, not the ${scale}x picture"; }
  [ "$t" -gt 0 ] || fail "$what: the window manager put no frame around the window"
  [ $((x - l)) -ge "$ax" ] && [ $((y - t)) -ge "$ay" ] &&
    [ $((x + w + r)) -le $((ax + aw)) ] && [ $((y + h + b)) -le $((ay + ah)) ] ||
    { snap "$what"; fail "$what: the window and its frame reach outside the usable area"; }
  snap "$what"
}

for case in "1280x1024 1" "1600x1200 2"; do
  read -r size scale <<<"$case"
  start_xvfb "$size"
  # A style with a plain background: the default one's wallpaper setter would open a note.
  export HOME=$WORK/home-$size
  mkdir -p "$HOME/.fluxbox"
  printf 'session.screen0.rootCommand:\nsession.styleFile: /usr/share/fluxbox/styles/BlueNight\n' \
    >"$HOME/.fluxbox/init"
  fluxbox >"$WORK/fluxbox-$size.log" 2>&1 &
  PIDS+=($!)
  AREA=
  for _ in $(seq 100); do
    AREA=$(work_area)
    [ -n "$AREA" ] && [ "$(cut -d' ' -f4 <<<"$AREA")" -lt "${size#*x}" ] && break
    AREA=
    sleep 0.1
  done
  [ -n "$AREA" ] || fail "$size: fluxbox reserved no room for its toolbar"
  start_game
  wait_window
  check_windowed "$size-window" "$scale"
  key alt+Return
  read -r _ _ w h _ <<<"$(settled_box)"
  [ "${w}x$h" = "$size" ] || { snap "$size-full-screen"; fail "$size: full screen is ${w}x$h"; }
  snap "$size-full-screen"
  key alt+Return
  check_windowed "$size-window-again" "$scale"
  kill -TERM "$GAME_PID"
  wait "$GAME_PID" 2>/dev/null || true
done
