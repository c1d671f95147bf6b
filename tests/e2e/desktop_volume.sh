# The system volume as a player on a desktop sees it (sourced by the journeys of one sound
# server each, after lib.sh and soundserver.sh): the real program over a real sound server's
# null sink, whose volume pactl reads. The desktop at 63 % unless noted, the player's
# "Gesamt" step 3 (30 %). Each case ends with the sink exactly as the player left it.
#
# Rows are written to volume-rows.txt in the artifacts: case, level before, during, after.

PLAYER_LEVEL="41288 41288"  # 63 %
GAME_LEVEL="30% 30%"        # "Gesamt" step 3
ROWS=$WORK/volume-rows.txt

row() {
  printf '%-58s %s\n' "$1" "$2" | tee -a "$ROWS"
  cp "$ROWS" "$ART/" 2>/dev/null || true
}

# The game as the sound server's user, in a process group of its own as a desktop starts it.
volume_start() {
  chown -R "$SOUND_UID:$SOUND_GID" "$XDG_DATA_HOME"
  GAME_ENV=(HOME="$SOUND_HOME" XDG_RUNTIME_DIR="$SOUND_RUNTIME" XDG_DATA_HOME="$XDG_DATA_HOME"
            DISPLAY="$DISPLAY")
  RUN_AS=(setsid "${AS_SOUND_USER[@]}")
  start_at_main_menu
}

# The game's one helper: the volume watcher, a child of the game.
watcher_of() {
  { grep -ls "^PPid:[[:space:]]*$1\$" /proc/[0-9]*/status 2>/dev/null || true; } |
    sed 's#/proc/\([0-9]*\)/status#\1#' | head -1
}

await_gone() {
  local pid=$1 end=$((SECONDS + 5))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.05; done
  ! kill -0 "$pid" 2>/dev/null || fail "process $pid still runs"
}

# A first start at $1 per cent of the desktop: the game's level must be $2 per cent.
volume_first_start() {
  local raw=$(( 65536 * $1 / 100 )) during
  rm -f "$SETTINGS_FILE"
  set_sink_volume "$raw"
  volume_start
  expect_sink "$2% $2%" 2000 "a first start at $1 %"
  during=$(sink_percent)
  quit_from_main_menu
  expect_sink "$raw $raw" 1000 "the quit after a first start at $1 %"
  row "first start at $1 % ($raw)" "game $during, $(sink_volume) after"
}

# The settings file of the other cases: made by a first start at 30 %, which is step 3.
volume_golden() {
  volume_first_start 30 30
  dump_settings "$SETTINGS_FILE"
  expect_setting MasterVolume 3
  cp "$SETTINGS_FILE" "$WORK/golden.ini"
}

volume_first_starts() {
  # From the system's level to the step the game sets: the nearest one, never silence.
  local pct
  for pct in 5:10 10:10 20:20 40:40 50:50; do
    volume_first_start "${pct%:*}" "${pct#*:}"
  done
}

# A settings file of step 3 and the desktop at $1 (default 63 %).
volume_start_at() {
  cp "$WORK/golden.ini" "$SETTINGS_FILE"
  set_sink_volume ${1:-41288} ${2:-}
  volume_start
  expect_sink "$GAME_LEVEL" 2000 "a start with \"Gesamt\" at step 3"
}

volume_changed_during_game() {
  local way
  for way in menu close kill; do
    volume_start_at
    key Return
    wait_game_screen
    set_sink_volume 52429  # the desktop's own keys: 80 %
    case $way in
      menu) leave_game_to_main_menu; quit_from_main_menu ;;
      close) "$E2E_TOOLS/e2e_xclose" "$WIN"; wait_exit 10 ;;
      kill) kill -KILL "$GAME_PID"; wait_exit 10 ;;
    esac
    sleep 0.5  # a wrong watcher would have done its harm by now
    expect_sink "52429 52429" 0 "changed to 80 % in a game, then $way"
    row "changed to 80 % in a game, then $way" "$(sink_volume) after"
  done
}

volume_balance() {
  volume_start_at 45875 32768  # left 70 %, right 50 %
  quit_from_main_menu
  expect_sink "45875 32768" 1000 "left 70 % / right 50 %"
  row "left 70 % / right 50 %, a normal quit" "$(sink_volume) after"
}

# The id of a visible game window other than $1.
other_window() {
  local end=$((SECONDS + 30)) w
  while [ $SECONDS -lt $end ]; do
    w=$(xdotool search --onlyvisible --name "$GAME_TITLE" 2>/dev/null | grep -vx "$1" | head -1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

volume_two_copies() {
  local order first_pid first_win second_pid
  for order in first-first second-first; do
    volume_start_at
    first_pid=$GAME_PID
    first_win=$WIN
    start_game
    second_pid=$GAME_PID
    WIN=$(other_window "$first_win") || fail "no second game window"
    focus_game
    wait_page main 30
    expect_sink "$GAME_LEVEL" 2000 "two copies"
    if [ $order = first-first ]; then
      kill -TERM "$first_pid"
      await_gone "$first_pid"
      # The copy in front still plays at its level.
      expect_sink "$GAME_LEVEL" 0 "two copies, the first one ended"
      quit_from_main_menu
    else
      quit_from_main_menu
      kill -TERM "$first_pid"
      await_gone "$first_pid"
    fi
    expect_sink "$PLAYER_LEVEL" 1000 "two copies, $order"
    row "two copies, the ${order%-first} one quits first" "$(sink_volume) after both"
  done
}

volume_group_killed() {
  volume_start_at
  local watcher
  watcher=$(watcher_of "$GAME_PID")
  [ -n "$watcher" ] || fail "the game has no watcher"
  # Field 5 of stat is the process group, field 6 the session.
  [ "$(cut -d' ' -f5 "/proc/$watcher/stat")" != "$GAME_PID" ] ||
    fail "the watcher is in the game's process group"
  kill -KILL -- "-$GAME_PID"
  wait_exit 10
  expect_sink "$PLAYER_LEVEL" 1000 "SIGKILL of the game's process group"
  await_gone "$watcher"
  row "SIGKILL of the game's process group" "$(sink_volume) after"

  # The watcher killed as well: the next start puts the level back before anything else, so
  # a first start then takes its step from 63 %, not from the game's 30 %.
  volume_start_at
  watcher=$(watcher_of "$GAME_PID")
  kill -KILL "$watcher" "$GAME_PID"
  wait_exit 10
  sleep 0.5
  expect_sink "$GAME_LEVEL" 0 "the game and its watcher killed"
  local left=$(sink_percent)
  rm -f "$SETTINGS_FILE"
  volume_start
  expect_sink "60% 60%" 2000 "the first start after a kill of the game and its watcher"
  quit_from_main_menu
  expect_sink "$PLAYER_LEVEL" 1000 "the quit after that start"
  row "SIGKILL of the game and its watcher, then a first start" \
    "$left left, game 60% 60% at the next start, $(sink_volume) after"
  [ ! -s "$USER_DIR/systemvolume.note" ] || fail "a note is left after the quit"
}

volume_background() {
  volume_start_at
  key Return
  wait_game_screen
  steal_focus
  expect_sink "$PLAYER_LEVEL" 3000 "the game in the background"
  local away=$(sink_volume)
  return_focus
  expect_sink "$GAME_LEVEL" 3000 "the game back in front"
  row "the game in the background, then in front again" "$away in the background, $(sink_percent) in front"
  leave_game_to_main_menu
  quit_from_main_menu
  expect_sink "$PLAYER_LEVEL" 1000 "the quit after the background"
}

volume_begin() {
  start_sound_server "$1"
  start_xvfb
  : >"$ROWS"
  volume_golden
}

# The starts and the quits: first starts, a level the player changed, left and right apart.
run_volume_starts() {
  volume_begin "$1"
  log "-- first starts"
  volume_first_starts
  log "-- the desktop's volume changed during a game"
  volume_changed_during_game
  log "-- left and right apart"
  volume_balance
  cat "$ROWS"
}

# Two copies, the kills, the background.
run_volume_ends() {
  volume_begin "$1"
  log "-- two copies"
  volume_two_copies
  log "-- killed"
  volume_group_killed
  log "-- the background"
  volume_background
  cat "$ROWS"
}
