#!/usr/bin/env bash
# Focus lost and regained. During a game: the game pauses, stands still, comes back fully
# drawn and stays paused until P. During a menu slide: the slide finishes after the return
# and the title screen is whole again.
source "$(dirname "$0")/lib.sh"
e2e_begin focus
start_xvfb
start_at_main_menu
screen save "$WORK/title.ppm"

# -- during a menu slide: Einstellungen chosen, the focus taken while the panel moves out.
key Down Down
xdotool key Return
sleep 0.15
steal_focus
sleep 1.2
# In the background the panel stops where it was: between the two pages, and still.
screen save "$WORK/away.ppm"
sleep 0.5
screen_same "$WORK/away.ppm" 0 0 640 480 || { snap moving-away; fail "the menu kept drawing in the background"; }
page_is main && fail "the slide had not started when the focus went"
page_is settings && fail "the slide finished in the background"
snap slide-stopped
return_focus
wait_page settings 20
# The title picture around the panel is as it was (logo at the top, banner at the bottom).
screen_same "$WORK/title.ppm" 0 0 640 170 || { snap title-top; fail "the title screen was not redrawn after the focus came back"; }
screen_same "$WORK/title.ppm" 0 320 640 160 || { snap title-bottom; fail "the title screen's lower part was not redrawn"; }
key Escape
wait_page main

# -- during a game.
key Up # wraps to "Beenden"; Down moves on to "Spiel starten"
key Down
key Return
wait_game_screen
"$POND_BOT" -d "$DISPLAY" --timeout 60 --log "$WORK/bot.log" moves || { snap moves; fail "the frog does not move"; }
screen save "$WORK/playing.ppm"
steal_focus
sleep 1.5
return_focus
sleep 0.5
snap after-return

# Paused: the pause text blinks where "Game Over" would stand, and nothing on the field moves.
paused=0
for _ in $(seq 20); do
  top=$("$POND_BOT" -d "$DISPLAY" state | sed -n 's/^texttop=//p')
  if [ "$top" -ge 204 ] && [ "$top" -le 212 ]; then paused=1; break; fi
  sleep 0.1
done
[ $paused -eq 1 ] || { snap no-pause-text; fail "no pause text after the focus came back"; }
screen save "$WORK/paused.ppm"
[ "$("$SCREEN_TOOL" -f "$WORK/paused.ppm" count green 0 2 640 420)" -gt 20000 ] || fail "the field was not redrawn"
# The status bar as before (the energy bar may have slid on in between).
screen_same "$WORK/playing.ppm" 0 424 212 56 || { snap status-left; fail "status bar (left) not redrawn"; }
screen_same "$WORK/playing.ppm" 300 424 340 56 || { snap status-right; fail "status bar (right) not redrawn"; }
sleep 1.5
screen_same "$WORK/paused.ppm" 0 0 640 190 || { snap moving-while-paused; fail "the field moves while paused"; }
# Where the other window stood the game's picture is back, none of that window's magenta (white
# would not do: a flag or a coin may stand there). The pause frame may have been shown before
# the other window went, so the place is looked at after a blink.
screen save "$WORK/later.ppm"
[ "$("$SCREEN_TOOL" -f "$WORK/later.ppm" count magenta 498 18 124 44)" -eq 0 ] || fail "the other window's place was not repainted"

# P goes on: the pads move again.
hold p
screen_check differs 5000 "$WORK/paused.ppm" 0 0 640 190 || { snap still-paused; fail "P did not end the pause"; }
log "P ended the pause"
leave_game_to_main_menu
quit_from_main_menu
