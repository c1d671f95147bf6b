#!/usr/bin/env bash
# A game played to Game Over with a log of its pictures, then its highscore row watched from
# the highscores page: every picture of the replay is the game's picture of the same frame
# (the replay's banner left out). A second replay is paused, sped up and left with Escape.
source "$(dirname "$0")/lib.sh"
e2e_begin replay
start_xvfb
FRAMES=$WORK/frames.log
GAME_ENV=(VM_FRAME_LOG="$FRAMES")
start_at_main_menu

key Return # "Spiel starten"
wait_game_screen
set +e
"$POND_BOT" -d "$DISPLAY" --timeout 90 --log "$WORK/bot.log" win
bot=$?
set -e
[ $bot -le 1 ] || [ $bot -eq 3 ] || fail "the bot failed (exit $bot)"
if [ $bot -ne 1 ]; then
  bot=0
  "$POND_BOT" -d "$DISPLAY" --timeout 120 --log "$WORK/bot.log" die || bot=$?
fi
snap game-over
# Enter leaves after Game Over (the score beats the empty table). On a slow machine the bot may
# miss the blinking "Game Over" and leave with its next hop instead: the highscores show then.
if page_is highscores; then
  log "the game was left by the bot's last key (bot exit $bot)"
else
  [ $bot -eq 0 ] || [ $bot -eq 1 ] || fail "no Game Over (bot exit $bot)"
  key Return
fi
wait_page highscores 20
type_name "Wiederseher"
key Return # ends the entry
wait_page highscores
key Return # "Weiter"
wait_page main
game_frames=$(grep -c '^G ' "$FRAMES")
log "the game drew $game_frames frames"
[ "$game_frames" -gt 300 ] || fail "the game logged only $game_frames frames"

# From the main menu: Highscores, Down highlights the first row, Enter plays it.
key Down
key Return
wait_page highscores
key Down
sleep 0.3
snap row-highlighted
key Return
wait_game_screen 20
log "the replay plays"
end=$((SECONDS + game_frames * 13 / 1000 + 60))
while [ "$(grep -c '^R ' "$FRAMES")" -lt "$game_frames" ]; do
  [ $SECONDS -lt $end ] || fail "the replay showed $(grep -c '^R ' "$FRAMES") of $game_frames frames"
  game_alive || fail "the game ended during the replay"
  sleep 0.5
done
wait_page highscores 20
# Frame by frame: the same numbers in the same order, and the same pictures.
grep '^G ' "$FRAMES" | cut -d' ' -f2- >"$WORK/game.txt"
grep '^R ' "$FRAMES" | cut -d' ' -f2- >"$WORK/replay.txt"
if ! cmp -s "$WORK/game.txt" "$WORK/replay.txt"; then
  diff "$WORK/game.txt" "$WORK/replay.txt" | head -5 >&2
  fail "the replay's pictures differ from the game's (first line above)"
fi
log "all $game_frames pictures of the replay equal the game's"

# Again, with the watcher's keys: P holds the picture, Right runs it faster, Escape leaves.
: >"$FRAMES"
key Return
wait_game_screen 20
key p
sleep 0.5
paused_at=$(grep -c '^R ' "$FRAMES")
sleep 1
[ "$(grep -c '^R ' "$FRAMES")" -eq "$paused_at" ] || fail "the replay went on while paused"
key p
key Right Right Right # 8x: frames are played but only every eighth is shown
sleep 2
fast=$(grep -c '^R ' "$FRAMES")
key Escape
wait_page highscores 20
log "after the pause $((fast - paused_at)) pictures in about 2 s at 8x"
[ "$fast" -gt "$paused_at" ] || fail "the replay did not go on after P"
key Escape
wait_page main
quit_from_main_menu
