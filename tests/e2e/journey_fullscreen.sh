#!/usr/bin/env bash
# Full screen under a window manager on displays where whole multiples would leave a wide
# border: the picture fills the largest 4:3 area, centred, and the pointer lands where it is
# shown (the game's own pointer, NOMOUSE, is drawn where the game thinks the mouse is).
source "$(dirname "$0")/lib.sh"
e2e_begin fullscreen
command -v openbox >/dev/null || skip "openbox is not installed"
command -v convert >/dev/null || skip "imagemagick is not installed"

# The box of the pixels in which two screenshots differ: "w h x y".
diff_box() {
  convert "$1" "$2" -compose difference -composite -threshold 0 -bordercolor black -border 1 \
    -trim -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+'
}
near() { [ $(( $1 > $2 ? $1 - $2 : $2 - $1 )) -le 3 ]; }

GAME_MODE=()
for case in "1024x768 0 0 1024 768" "1366x768 171 0 1024 768"; do
  read -r size ox oy pw ph <<<"$case"
  start_xvfb "$size"
  openbox --sm-disable >"$WORK/openbox-$size.log" 2>&1 &
  PIDS+=($!)
  sleep 1
  start_game NOMOUSE
  wait_window
  sleep 4  # the panel slides in
  # The pointer's tip at picture (100, 200), then at (500, 400), both beside the panel.
  xdotool mousemove $((ox + 100 * pw / 640)) $((oy + 200 * ph / 480))
  sleep 0.5
  snap "$size-pointer-a"
  a=$(ls "$WORK"/shots/*"$size-pointer-a".png)
  xdotool mousemove $((ox + 500 * pw / 640)) $((oy + 400 * ph / 480))
  sleep 0.5
  snap "$size-pointer-b"
  b=$(ls "$WORK"/shots/*"$size-pointer-b".png)
  # The picture: the screenshot without its black border.
  extent=$(convert "$b" -bordercolor black -border 1 -trim -format '%w %h %X %Y' info: | tr -d '+')
  read -r w h x y <<<"$extent"
  log "$size: picture ${w}x$h at ($((x - 1)), $((y - 1)))"
  near "$w" "$pw" && near "$h" "$ph" || fail "$size: the picture covers ${w}x$h, not ${pw}x$ph"
  near $((x - 1)) "$ox" && near $((y - 1)) "$oy" || fail "$size: the picture is not centred"
  # The two pointers: the changed pixels reach from the first tip to the second pointer's
  # lower right end (11 x 19 picture pixels).
  read -r dw dh dx dy <<<"$(diff_box "$a" "$b")"
  dx=$((dx - 1)); dy=$((dy - 1))
  log "$size: pointer pixels changed in ${dw}x$dh at ($dx, $dy)"
  near "$dx" $((ox + 100 * pw / 640)) && near "$dy" $((oy + 200 * ph / 480)) ||
    fail "$size: the pointer is drawn at ($dx, $dy), not where the mouse is"
  near $((dx + dw)) $((ox + 511 * pw / 640)) && near $((dy + dh)) $((oy + 419 * ph / 480)) ||
    fail "$size: the second pointer ends at ($((dx + dw)), $((dy + dh)))"
  kill -TERM "$GAME_PID"
  wait "$GAME_PID" 2>/dev/null || true
done
