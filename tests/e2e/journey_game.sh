#!/usr/bin/env bash
# A whole game played by keys: the first level won (the level number turns to 02), then the
# frog hops into the water until "Game Over"; Enter leaves to the highscores page, where a
# name with umlauts is typed. After quitting, the settings file holds the row; after a restart
# the highscores page shows it exactly as it was shown when the entry ended.
source "$(dirname "$0")/lib.sh"
e2e_begin game
start_xvfb
umlaut_keys
start_at_main_menu

# The bot wins the first level in most games; when it loses all three lives first, the
# program is closed during the game (which stores no highscore) and a new game is tried.
won=0
for attempt in 1 2 3; do
  key Return # "Spiel starten"
  wait_game_screen
  screen save "$WORK/level1.ppm" # the status bar shows LEVEL 01
  log "attempt $attempt: the bot plays the first level"
  set +e
  "$POND_BOT" -d "$DISPLAY" --timeout 150 --log "$WORK/bot.log" win
  bot=$?
  set -e
  snap "bot-win-$attempt"
  if [ $bot -eq 0 ]; then
    won=1
    break
  fi
  [ $bot -eq 1 ] || fail "the bot failed (exit $bot), see bot.log"
  log "the bot lost the game before winning; restarting the program"
  kill -TERM "$GAME_PID"
  wait_exit 20
  start_at_main_menu
done
[ $won -eq 1 ] || fail "the bot did not win the first level in three games"
screen_differs "$WORK/level1.ppm" 316 454 20 16 || fail "the level number did not change"
log "level won: $(grep -c 'hop ' "$WORK/bot.log") hops"

log "the bot hops into the water until Game Over"
bot=0
"$POND_BOT" -d "$DISPLAY" --timeout 120 --log "$WORK/bot.log" die || bot=$?
[ $bot -eq 0 ] || { snap bot-die; cat "$WORK/bot.log" >&2; fail "no Game Over (bot exit $bot)"; }
snap game-over
# The second level's number is still shown under "Game Over".
screen_differs "$WORK/level1.ppm" 316 454 20 16 || fail "game over shows the first level again"

key Return # leaves after game over; the score beats the empty table
wait_page highscores 20
# Name entry: "Jörg Über" (the lower-case umlaut typed as text, the capital one as a key).
type_name "Jörg {U}ber"
sleep 0.5
snap name-typed
key Return # ends the entry
sleep 0.5
wait_page highscores
expect_selected 0 highscores 150 18 1 # "Weiter"
screen save "$WORK/table.ppm"
key Return
wait_page main
quit_from_main_menu

dump_settings "$SETTINGS_FILE"
expect_setting HighscoreName0 "Jörg Über"
expect_setting HighscoreNameHex0 4AF6726720DC626572 # Windows-1252: ö F6, Ü DC
expect_setting HighscoreLevel0 2
score=$(setting HighscoreScore0)
[ "$score" -ge 500 ] || fail "score $score lacks the 500 points of the goal"
log "stored score $score"
for row in 1 2 3 4; do
  expect_setting "HighscoreScore$row" 0
  expect_setting "HighscoreName$row" ..........
done

# Restart: the table is read back and drawn as before.
start_at_main_menu
key Down
key Return
wait_page highscores
# The panel's table rows (heading, five rows, button) pixel for pixel.
screen_same "$WORK/table.ppm" 148 180 344 140 ||
  { snap table-after-restart; fail "the highscores page differs after the restart"; }
key Escape
wait_page main
quit_from_main_menu
dump_settings "$SETTINGS_FILE"
expect_setting HighscoreName0 "Jörg Über"
expect_setting HighscoreScore0 "$score"
