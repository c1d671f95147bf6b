# Helpers of the way-out journeys (sourced after lib.sh): the game runs over the stand-in
# system mixer, whose value lives in a file; each way out is timed, and the mixer and the
# settings file are checked after it.
#
# Environment: E2E_STANDIN_MIXER, the stand-in library (set by CTest). WAYOUT_MEASURE=1 only
# records what each way out did instead of failing (to measure another build), and
# WAYOUT_GOLDEN names a settings file of step 5 to start from.

: "${E2E_STANDIN_MIXER:?the stand-in mixer library}"
[ -f "$E2E_STANDIN_MIXER" ] || fail "missing $E2E_STANDIN_MIXER"
# The loader splits LD_PRELOAD at spaces, and a clone's path may hold one: the journey
# preloads its own copy.
STANDIN_LIB=$WORK/libvmstandinmixer.so
cp "$E2E_STANDIN_MIXER" "$STANDIN_LIB"

SYSTEM=60000     # the system level before each start
PLAYER_STEP=5    # the player's "Gesamt" step in the settings file: 32770 in the mixer
MIXER=$WORK/master-volume
RESULTS=$WORK/results.txt
ulimit -c 0      # the crash cases leave no core file

# A broken promise: fails the journey, or is noted when only measuring.
NOTES=
broken() {
  [ "${WAYOUT_MEASURE:-0}" = 1 ] || fail "$*"
  NOTES="$NOTES; $*"
}

set_mixer() { printf '%s %s\n' "$1" "${2:-$1}" >"$MIXER"; }
mixer() { cat "$MIXER"; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# Started as from a terminal: SIGINT and SIGQUIT at their default, whatever the script has.
# INHERIT_IGNORED=1 starts it as a shell starts a background job of a script: both ignored.
wayout_start() {
  # A sanitized build wants its runtime first; the preloaded stand-in comes before it.
  GAME_ENV=(HOME="$HOME" XDG_DATA_HOME="$XDG_DATA_HOME" DISPLAY="$DISPLAY"
            LD_PRELOAD="$STANDIN_LIB" VM_STANDIN_MIXER="$MIXER"
            ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
  if [ "${INHERIT_IGNORED:-0}" = 1 ]; then
    RUN_AS=(sh -c 'trap "" INT QUIT; exec "$@"' ignoring)
  else RUN_AS=(env --default-signal=INT,QUIT); fi
  start_at_main_menu
}

# Any process still holding our mixer file in its environment: a watcher that outlived its job.
leftover_watchers() {
  grep -lzs "^VM_STANDIN_MIXER=$MIXER\$" /proc/[0-9]*/environ 2>/dev/null |
    sed 's#/proc/\([0-9]*\)/environ#\1#' | tr '\n' ' ' || true
}

# Waits up to $1 ms for the game to end; sets ENDED_MS (ms since $2), empty when it did not.
await_end() {
  local limit=$1 since=$2 t
  ENDED_MS=
  while :; do
    t=$(now_ms)
    if ! game_alive; then
      set +e; wait "$GAME_PID" 2>/dev/null; GAME_STATUS=$?; set -e
      ENDED_MS=$((t - since))
      return 0
    fi
    [ $((t - since)) -gt "$limit" ] && return 0
    sleep 0.02
  done
}

# Waits up to 1 s after the end for the mixer to hold the system level; sets BACK_MS.
await_volume() {
  local since=$1 t
  BACK_MS=
  while :; do
    t=$(now_ms)
    [ "$(mixer)" = "$SYSTEM $SYSTEM" ] && { BACK_MS=$((t - since)); return 0; }
    [ $((t - since)) -gt 1000 ] && return 0
    sleep 0.02
  done
}

# Sends one way out to the running game.
send_way_out() {
  case $1 in
    escape) xdotool key Return ;; # "Ja" on the quit question
    button) "$E2E_TOOLS/e2e_xclose" "$WIN" ;;
    term) kill -TERM "$GAME_PID" ;;
    term-twice) kill -TERM "$GAME_PID"; sleep 0.01; kill -TERM "$GAME_PID" ;; # impatient
    term-hup) kill -TERM "$GAME_PID"; kill -HUP "$GAME_PID" ;; # a logout: one request
    int|int-ignored) kill -INT "$GAME_PID" ;;
    hup) kill -HUP "$GAME_PID" ;;
    quit) kill -QUIT "$GAME_PID" ;;
    kill) kill -KILL "$GAME_PID" ;;
    segv) kill -SEGV "$GAME_PID" ;;
    abrt) kill -ABRT "$GAME_PID" ;;
    *) fail "no way out $1" ;;
  esac
}

# The statuses a quit by this way may end with: 0 from the menus or the window; after a
# signal's normal way out, that signal's (of either, when two come at once).
quit_statuses() {
  case $1 in
    term|int-ignored) echo 143 ;;
    term-hup) echo 143 129 ;;
    int) echo 130 ;;
    hup) echo 129 ;;
    quit) echo 131 ;;
    *) echo 0 ;;
  esac
}

# Brings the started game into a state: rest (main menu), slide (a page sliding), game.
enter_state() {
  case $1 in
    rest) ;;
    slide)
      key Down Down
      wait_rest 3000 ${PAGE_RECT[main]}
      xdotool key Return
      sleep 0.15 # the main panel is on its way out
      ;;
    game)
      key Return
      wait_game_screen
      ;;
    *) fail "no state $1" ;;
  esac
}

# One run: the settings file of step 5 in the program folder, the system at 60000, the game
# in STATE, then WAY out. Records a result line and fails on the first broken promise.
way_out() {
  local state=$1 way=$2 sent graceful=1
  NOTES=
  case $way in kill|segv|abrt|term-twice) graceful=0 ;; esac
  cp "$GOLDEN_INI" "$SETTINGS_FILE"
  local copied
  copied=$(stat -c %i "$SETTINGS_FILE") # a save replaces the file
  set_mixer "$SYSTEM"
  INHERIT_IGNORED=0
  [ "$way" = int-ignored ] && INHERIT_IGNORED=1
  wayout_start
  [ "$(mixer)" = "32770 32770" ] || fail "$state/$way: the game set the mixer to '$(mixer)', not step 5"
  enter_state "$state"
  if [ "$way" = escape ]; then
    key Up # "Beenden"
    key Return
    wait_page quit
  fi
  sent=$(now_ms)
  send_way_out "$way"
  if [ "$way" = int-ignored ]; then
    # An interrupt the starting shell told us to ignore stays ignored; a SIGTERM still ends.
    await_end 1000 "$sent"
    [ -z "$ENDED_MS" ] || broken "$state/$way: an ignored SIGINT ended the game"
    [ "$(mixer)" = "32770 32770" ] || broken "$state/$way: the mixer changed to '$(mixer)'"
    sent=$(now_ms)
    game_alive && kill -TERM "$GAME_PID"
  fi
  await_end 3000 "$sent"
  if [ -z "$ENDED_MS" ]; then
    snap "$state-$way-running"
    broken "$state/$way: the game still runs 3 s later"
    kill -KILL "$GAME_PID"
    await_end 3000 "$(now_ms)"
    ENDED_MS="never"
  fi
  local ended
  ended=$(now_ms)
  await_volume "$ended"
  if [ -z "$BACK_MS" ]; then
    broken "$state/$way: the mixer holds '$(mixer)' 1 s after the end"
    BACK_MS="not back ($(mixer))"
  fi
  local whole="settings whole"
  if ! "$DUMP_TOOL" "$SETTINGS_FILE" >"$WORK/dump.txt" || [ "$(setting MasterVolume)" != "$PLAYER_STEP" ]; then
    broken "$state/$way: the settings file is not whole"
    whole="settings damaged"
  fi
  if [ "$graceful" = 1 ]; then
    [[ " $(quit_statuses "$way") " == *" $GAME_STATUS "* ]] ||
      broken "$state/$way: a quit ended with status $GAME_STATUS, not $(quit_statuses "$way")"
    [ "$(stat -c %i "$SETTINGS_FILE")" != "$copied" ] || broken "$state/$way: a quit did not save"
  fi
  [ -z "$(find "$USER_DIR" -name 'marivo.ini.*')" ] || broken "$state/$way: temporary files left"
  sleep 0.3
  local left
  left=$(leftover_watchers)
  [ -z "$left" ] || broken "$state/$way: processes $left outlived the game"
  printf '%-6s %-12s ended %5s ms  volume back %4s ms after  status %3s  %s%s\n' \
    "$state" "$way" "$ENDED_MS" "$BACK_MS" "$GAME_STATUS" "$whole" "$NOTES" | tee -a "$RESULTS"
  cp "$RESULTS" "$ART/" 2>/dev/null || true
}

# The settings file every run starts from: made by a first start at the system level of
# step 5, which the first start must keep rather than raise.
make_golden_ini() {
  GOLDEN_INI=$WORK/golden.ini
  if [ -n "${WAYOUT_GOLDEN:-}" ]; then cp "$WAYOUT_GOLDEN" "$GOLDEN_INI"; return 0; fi
  rm -f "$SETTINGS_FILE"
  set_mixer 32770
  wayout_start
  [ "$(mixer)" = "32770 32770" ] || fail "a first start changed the system level 32770 to '$(mixer)'"
  quit_from_main_menu
  [ "$(mixer)" = "32770 32770" ] || fail "the mixer holds '$(mixer)' after the first quit"
  dump_settings "$SETTINGS_FILE"
  expect_setting MasterVolume "$PLAYER_STEP"
  cp "$SETTINGS_FILE" "$GOLDEN_INI"
}
