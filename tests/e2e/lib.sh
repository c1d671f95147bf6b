# Shared helpers of the end-to-end journeys (sourced). Each journey runs in a folder of its
# own with its own copy of the installed program, its own X server and its own user folders,
# so CTest may run several at once.
#
# Environment (set by CTest): E2E_PREFIX (the installed tree), E2E_TOOLS (the folder of
# e2e_screen, e2e_settings_dump, e2e_pondbot), E2E_ARTIFACTS (screenshots of failures).
# E2E_KEEP=1 keeps the work folder.
set -euo pipefail
# xdotool types umlaut names only under a UTF-8 locale; the caller's may be none.
export LC_ALL=C.UTF-8

: "${E2E_PREFIX:?installed tree}"
: "${E2E_TOOLS:?folder of the e2e tools}"
: "${E2E_ARTIFACTS:=/tmp/e2e-artifacts}"

SCREEN_TOOL=$E2E_TOOLS/e2e_screen
DUMP_TOOL=$E2E_TOOLS/e2e_settings_dump
POND_BOT=$E2E_TOOLS/e2e_pondbot
GAME_TITLE='^Vantrel Marivolant'

# The pages of the menus: resting rectangle of each panel (x y w h).
declare -A PAGE_RECT=(
  [main]="220 177 200 126"
  [quit]="220 210 200 60"
  [info]="140 141 360 198"
  [settings]="220 182 200 116"
  [sound]="185 182 270 116"
  [keys]="210 171 220 138"
  [general]="170 199 300 82"
  [highscores]="140 152 360 176"
)

PIDS=()
STEP=0
GAME_PID=
GAME_RUN=0
RUN_AS=()

log() { printf '[%s %5.1fs] %s\n' "$JOURNEY" "$(elapsed)" "$*"; }
elapsed() { echo "$(( $(date +%s%N) / 1000000 - START_MS ))" | awk '{printf "%.1f", $1 / 1000}'; }

# Starts a journey: work folder, a private copy of the install tree, user folders, cleanup.
e2e_begin() {
  JOURNEY=$1
  START_MS=$(( $(date +%s%N) / 1000000 ))
  for tool in "$SCREEN_TOOL" "$DUMP_TOOL" "$POND_BOT"; do
    [ -x "$tool" ] || { echo "missing tool $tool" >&2; exit 1; }
  done
  for cmd in Xvfb xdotool xdpyinfo import; do
    command -v "$cmd" >/dev/null || skip "$cmd is not installed on this machine"
  done
  WORK=$(mktemp -d "/tmp/vm-e2e-$JOURNEY.XXXXXX")
  chmod 755 "$WORK"
  ART=$E2E_ARTIFACTS/$JOURNEY
  rm -rf "$ART"
  mkdir -p "$ART" "$WORK/shots"
  cp -a "$E2E_PREFIX" "$WORK/prefix"
  # The installed layout: executable, packs and launcher apart; the settings in the user's
  # data folder only.
  PROG_DIR=$WORK/prefix/lib/games/vantrel-marivolant
  DATA_DIR=$WORK/prefix/share/games/vantrel-marivolant
  LAUNCHER=$WORK/prefix/games/vantrel-marivolant
  export HOME=$WORK/home XDG_DATA_HOME=$WORK/data
  mkdir -p "$HOME" "$XDG_DATA_HOME"
  USER_DIR=$XDG_DATA_HOME/vantrel-marivolant
  SETTINGS_FILE=$USER_DIR/marivo.ini
  trap e2e_cleanup EXIT
  log "work folder $WORK"
  start_game_collector
}

# Every game the journey plays is checked at its end with --verify: the program keeps only
# the last game's recording (and the highscore rows'), so each version of every recording it
# writes is copied aside while the journey runs.
GAMES_DIR=
COLLECTOR_PID=
collect_games() {
  local f sum
  while IFS= read -r -d '' f; do
    sum=$(cksum <"$f" 2>/dev/null) || continue
    sum=${sum%% *}
    [ -e "$GAMES_DIR/$sum.vmrec" ] && continue
    cp "$f" "$GAMES_DIR/$sum.part" 2>/dev/null && mv "$GAMES_DIR/$sum.part" "$GAMES_DIR/$sum.vmrec"
  done < <(find "$WORK" -path "$GAMES_DIR" -prune -o -type f -name '*.vmrec' -print0 2>/dev/null)
}
start_game_collector() {
  GAMES_DIR=$WORK/games
  mkdir -p "$GAMES_DIR"
  (while :; do collect_games; sleep 0.3; done) &
  COLLECTOR_PID=$!
  PIDS+=("$COLLECTOR_PID")
}
# Verifies every collected recording with the installed program (and leaves a copy for the
# browser build's check in E2E_GAMES); false when one does not verify.
verify_games() {
  kill -TERM "$COLLECTOR_PID" 2>/dev/null
  wait "$COLLECTOR_PID" 2>/dev/null
  collect_games
  local f line n=0 bad=0
  local verifier=$E2E_PREFIX/lib/games/vantrel-marivolant/marivo
  for f in "$GAMES_DIR"/*.vmrec; do
    [ -e "$f" ] || continue
    n=$((n + 1))
    if line=$("$verifier" --verify "$f" 2>"$WORK/verify.err"); then
      log "recording ${f##*/}: $line"
    else
      echo "FAIL [$JOURNEY]: recording ${f##*/} does not verify: $line $(cat "$WORK/verify.err")" >&2
      cp "$f" "$ART"/ 2>/dev/null
      bad=1
    fi
  done
  if [ -n "${E2E_GAMES:-}" ] && [ $n -gt 0 ]; then
    rm -rf "${E2E_GAMES:?}/$JOURNEY"
    mkdir -p "$E2E_GAMES/$JOURNEY"
    cp "$GAMES_DIR"/*.vmrec "$E2E_GAMES/$JOURNEY"/
  fi
  [ $n -eq 0 ] || log "$n recordings of this journey's games checked"
  return $bad
}

# Turns the journey's install tree into an unpacked copy: the packs and the help beside the
# executable, which then keeps its settings in its own folder when it may.
make_portable() {
  cp "$DATA_DIR"/marivo.* "$PROG_DIR"/
  rm -r "$DATA_DIR"
}

# Kills what this journey started (by the recorded ids only), keeps the evidence of a failure.
e2e_cleanup() {
  local rc=$?
  set +e
  if [ "$rc" -eq 0 ] && [ -n "$GAMES_DIR" ]; then verify_games || rc=1; fi
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 77 ] && [ -n "${DISPLAY:-}" ]; then
    import -display "$DISPLAY" -window root "$ART/final.png" 2>/dev/null
    cp "$WORK"/shots/* "$ART"/ 2>/dev/null
    cp "$WORK"/*.err "$WORK"/*.out "$WORK"/*.log "$ART"/ 2>/dev/null
    log "failed (exit $rc); screenshots in $ART"
  fi
  local pid
  for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for _ in $(seq 30); do
    local alive=0
    for pid in "${PIDS[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ $alive -eq 0 ] && break
    sleep 0.1
  done
  for pid in "${PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  if [ "${E2E_KEEP:-0}" != 1 ]; then rm -rf "$WORK"; fi
  [ "$rc" -eq 0 ] && log "passed"
  exit "$rc"
}

fail() {
  echo "FAIL [$JOURNEY]: $*" >&2
  # The bot's own account of what it saw is the first thing to read when a game check fails.
  local botlog
  for botlog in "$WORK"/bot*.log; do
    [ -f "$botlog" ] || continue
    echo "--- last lines of ${botlog##*/}" >&2
    tail -n 25 "$botlog" >&2
  done
  exit 1
}

# Only for what this machine lacks, never for a fault of the game. Under CI (CI=true) the
# machine is set up to run everything, so a skip there is a failure: a CI run must never pass
# by testing nothing.
skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL [$JOURNEY]: $* (a skip is a failure under CI=true)" >&2
    exit 1
  fi
  echo "SKIP [$JOURNEY]: $*" >&2
  exit 77
}

# Screenshot into the work folder (copied to the artifacts when the journey fails).
snap() {
  STEP=$((STEP + 1))
  local file
  file=$(printf '%s/shots/%02d-%s.png' "$WORK" "$STEP" "$1")
  import -display "$DISPLAY" -window root "$file" 2>/dev/null || true
}

# An X server of exactly the game's size (or WIDTHxHEIGHT); the server picks a free display
# number itself.
start_xvfb() {
  local numfile=$WORK/display.num size=${1:-640x480}
  : >"$numfile"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -ac -nolisten tcp -noreset \
    3>"$numfile" >"$WORK/xvfb.out" 2>&1 &
  PIDS+=($!)
  local xpid=$!
  for _ in $(seq 100); do
    [ -s "$numfile" ] && grep -q $'\n' "$numfile" && break
    kill -0 "$xpid" 2>/dev/null || fail "Xvfb did not start: $(cat "$WORK/xvfb.out")"
    sleep 0.1
  done
  export DISPLAY=":$(tr -dc 0-9 <"$numfile")"
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && { log "Xvfb on $DISPLAY"; return 0; }
    sleep 0.1
  done
  fail "Xvfb on $DISPLAY does not answer"
}

# Starts the installed program in a window at (0, 0); extra arguments go to the game.
# RUN_AS (an array, e.g. setpriv ...) and GAME_ENV (an array of VAR=value) are prefixed;
# GAME_MODE (an array, "WINDOW" unless a journey empties it) comes first.
start_game() {
  GAME_RUN=$((GAME_RUN + 1))
  GAME_OUT=$WORK/game$GAME_RUN.out
  GAME_ERR=$WORK/game$GAME_RUN.err
  (cd "$WORK" && exec "${RUN_AS[@]}" env "${GAME_ENV[@]}" "$LAUNCHER" "${GAME_MODE[@]}" "$@") \
    >"$GAME_OUT" 2>"$GAME_ERR" &
  GAME_PID=$!
  PIDS+=("$GAME_PID")
  log "game run $GAME_RUN started (pid $GAME_PID)"
}
GAME_ENV=()
GAME_MODE=(WINDOW)

game_alive() { kill -0 "$GAME_PID" 2>/dev/null; }

# Waits for the game window, focuses it and waits for the main menu at rest.
wait_window() {
  local timeout=${1:-30}
  WIN=
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    game_alive || fail "the game ended before its window appeared: $(tail -5 "$GAME_ERR")"
    WIN=$(xdotool search --onlyvisible --name "$GAME_TITLE" 2>/dev/null | head -1 || true)
    [ -n "$WIN" ] && break
    sleep 0.1
  done
  [ -n "$WIN" ] || fail "no game window after ${timeout}s"
  focus_game
}

focus_game() {
  xdotool windowfocus --sync "$WIN" 2>/dev/null || xdotool windowfocus "$WIN"
}

# A key press for the menus (they react to key-down).
# Keys of one batch are sent 100 ms apart: the menus keep one pending command, so two keys
# within one frame would leave only the second.
key() {
  xdotool key --delay 100 "$@"
  sleep 0.1
}

umlaut_keys() {
  "$E2E_TOOLS/e2e_xkeymap" || fail "cannot put the umlauts into the keymap"
}

# Types a highscore name. xdotool's "type" sends an upper-case umlaut as the lower-case one
# (it binds a spare key code to the single keysym, which X reads as a lower/upper pair), so
# those go as shifted keys: write them as {A}, {O}, {U} in the text. Call umlaut_keys before
# the game starts, so that these keys are in the keymap for good.
type_name() {
  local rest=$1 part
  while [ -n "$rest" ]; do
    case $rest in
      "{A}"*) xdotool key shift+adiaeresis; rest=${rest#"{A}"} ;;
      "{O}"*) xdotool key shift+odiaeresis; rest=${rest#"{O}"} ;;
      "{U}"*) xdotool key shift+udiaeresis; rest=${rest#"{U}"} ;;
      *)
        part=${rest%%"{"*}
        [ -n "$part" ] || fail "type_name: bad text $1"
        xdotool type --delay 120 "$part"
        rest=${rest#"$part"}
        ;;
    esac
    sleep 0.1
  done
}

# A key held across several game frames (the game polls the held keys once per 13 ms frame).
hold() {
  local k
  for k in "$@"; do
    xdotool keydown "$k"
    sleep 0.06
    xdotool keyup "$k"
    sleep 0.03
  done
}

screen() { "$SCREEN_TOOL" -d "$DISPLAY" "$@"; }

# A yes/no question to the screen tool: returns 0 for yes, 1 for no. Any other exit (2: no
# screenshot, an unreadable reference, bad arguments) is the tool unable to see, and ends the
# journey: it must never pass for a "no".
screen_check() {
  local rc=0
  screen "$@" >/dev/null 2>"$WORK/screen.err" || rc=$?
  [ "$rc" -le 1 ] || fail "the screen tool could not answer '$*' (exit $rc): $(cat "$WORK/screen.err")"
  return "$rc"
}

# The rectangle X Y W H equals (or differs from) that of a saved screenshot.
screen_same() { screen_check same "$@"; }
screen_differs() { ! screen_check same "$@"; }

# A number from the screen tool (count, selected); its failure ends the journey.
screen_number() {
  local out
  out=$(screen "$@" 2>"$WORK/screen.err") || fail "the screen tool failed on '$*': $(cat "$WORK/screen.err")"
  [[ $out =~ ^-?[0-9]+$ ]] || fail "the screen tool gave no number for '$*': $out"
  printf '%s' "$out"
}

# Waits until two screenshots in a row are equal (optionally in a rectangle).
wait_rest() {
  local ms=${1:-8000}
  shift || true
  screen_check rest "$ms" "$@" || { snap not-at-rest; fail "screen not at rest after ${ms} ms"; }
}

page_is() {
  # shellcheck disable=SC2086
  screen_check frame ${PAGE_RECT[$1]}
}

# Waits until the named page's panel stands at its resting place and the screen is still.
wait_page() {
  local page=$1 timeout=${2:-15}
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    game_alive || fail "the game ended while waiting for page $page"
    if page_is "$page"; then
      # shellcheck disable=SC2086
      wait_rest 8000 ${PAGE_RECT[$page]}
      page_is "$page" && { snap "page-$page"; return 0; }
    fi
    sleep 0.1
  done
  snap "no-page-$page"
  fail "page $page did not appear within ${timeout}s"
}

# Waits for the game screen in "Bereit ?" after its transition: pads everywhere, and the
# field above the blinking texts standing still (nothing moves before the first key).
# Starts the game and waits until the main menu has arrived.
start_at_main_menu() {
  start_game
  wait_window
  wait_page main 30
}

# From the main menu through "Einstellungen" to one of its pages: general, keys or sound.
open_settings_page() {
  key Down Down
  key Return
  wait_page settings
  case $1 in
    general) ;;
    keys) key Down ;;
    sound) key Down Down ;;
    *) fail "open_settings_page: no page $1" ;;
  esac
  key Return
  wait_page "$1"
}

wait_game_screen() {
  local end=$((SECONDS + ${1:-15})) green
  while [ $SECONDS -lt $end ]; do
    game_alive || fail "the game ended while waiting for the game screen"
    green=$(screen_number count green 0 2 640 420) || exit 1
    if [ "$green" -gt 20000 ] &&
      screen_check rest 3000 0 0 640 180 && screen_check rest 3000 0 424 640 56; then
      snap game-screen
      return 0
    fi
    sleep 0.1
  done
  snap no-game-screen
  fail "no game screen"
}

# The id of the message box titled "Fehler!", empty when there is none. (xdotool's search
# does not see it: the box names itself with a UTF8_STRING property only.)
error_box() {
  xwininfo -root -tree 2>/dev/null | awk '/"Fehler!"/ {print $1; exit}'
}

wait_error_box() {
  local end=$((SECONDS + ${1:-15})) box
  while [ $SECONDS -lt $end ]; do
    box=$(error_box)
    [ -n "$box" ] && { echo "$box"; return 0; }
    game_alive || return 1
    sleep 0.1
  done
  return 1
}

# Dismisses a message box with Return, as a user would.
dismiss_box() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  xdotool key Return
}

# Leaves a running game with Escape and walks back to the main menu; a score that beats the
# table opens the highscores page first, whose name entry Escape ends.
leave_game_to_main_menu() {
  key Escape
  local end=$((SECONDS + 20))
  while [ $SECONDS -lt $end ]; do
    if page_is highscores; then
      wait_page highscores
      key Escape # ends the name entry
      sleep 0.3
      wait_page highscores
      key Escape
      wait_page main
      return 0
    fi
    page_is main && { wait_page main; return 0; }
    game_alive || fail "the game ended after leaving a game"
    sleep 0.1
  done
  snap no-menu-after-game
  fail "no menu after leaving the game"
}

# Another X client takes the focus: a small xmessage window.
steal_focus() {
  command -v xmessage >/dev/null || skip "xmessage (x11-utils) is not installed"
  # Painted in the colour key, which the game never shows, so its leftovers can be told apart.
  xmessage -geometry 120x40+500+20 -title e2e-other -bg '#ff00ff' -fg '#ff00ff' \
    -xrm '*borderColor: #ff00ff' "anderes Fenster" >/dev/null 2>&1 &
  OTHER_PID=$!
  PIDS+=("$OTHER_PID")
  local other='' end=$((SECONDS + 10))
  while [ -z "$other" ] && [ $SECONDS -lt $end ]; do
    other=$(xdotool search --name '^e2e-other$' 2>/dev/null | head -1 || true)
    [ -n "$other" ] || sleep 0.05
  done
  [ -n "$other" ] || fail "the other window did not appear"
  xdotool windowfocus --sync "$other" 2>/dev/null || xdotool windowfocus "$other"
  log "focus given to another window"
}

# The game gets the focus back and the other window goes away.
return_focus() {
  focus_game
  kill -TERM "$OTHER_PID" 2>/dev/null || true
  wait "$OTHER_PID" 2>/dev/null || true
  log "focus back to the game"
}

# Index of the highlighted entry of a page whose entries are centred rows.
#   selected_row PAGE FIRST_Y STEP COUNT
selected_row() {
  local x y w
  read -r x y w _ <<<"${PAGE_RECT[$1]}"
  screen_number selected "$((x + 8))" "$y" "$((w - 16))" "$((y + $2))" "$3" "$4"
}

expect_selected() {
  local want=$1
  shift
  local got
  got=$(selected_row "$@") || exit 1
  [ "$got" = "$want" ] || { snap "selected-$got"; fail "page $1: entry $want should be highlighted, found $got"; }
}

# Waits for the game to end on its own; sets GAME_STATUS.
wait_exit() {
  local timeout=${1:-20}
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    if ! game_alive; then
      set +e
      wait "$GAME_PID"
      GAME_STATUS=$?
      set -e
      log "game ended with status $GAME_STATUS"
      return 0
    fi
    sleep 0.1
  done
  fail "the game did not end within ${timeout}s"
}

# Settings file as NAME=value lines; fails when it is not a valid file.
dump_settings() {
  local file=$1
  [ -f "$file" ] || fail "no settings file $file"
  "$DUMP_TOOL" "$file" >"$WORK/dump.txt" || fail "settings file $file is not valid: $(cat "$WORK/dump.txt")"
  cp "$WORK/dump.txt" "$ART/$(basename "$(dirname "$file")")-settings.txt"
}

setting() {
  local v
  v=$(grep -m1 "^$1=" "$WORK/dump.txt" | cut -d= -f2-) || fail "no field $1 in the settings dump"
  printf '%s' "$v"
}

expect_setting() {
  local got
  got=$(setting "$1")
  [ "$got" = "$2" ] || fail "setting $1 is '$got', expected '$2'"
  log "setting $1 = $got"
}

# Which of "Ja" (left) and "Nein" (right) is highlighted on the quit question.
expect_quit_choice() {
  local left right got
  left=$(screen_number count highlight 228 238 92 20) || exit 1
  right=$(screen_number count highlight 320 238 92 20) || exit 1
  if [ "$left" -gt 20 ] && [ "$right" -lt 5 ]; then got=left
  elif [ "$right" -gt 20 ] && [ "$left" -lt 5 ]; then got=right
  else got="none ($left/$right)"; fi
  [ "$got" = "$1" ] || { snap quit-choice; fail "quit question: expected $1 highlighted, found $got"; }
}

# Quits from the main menu through the confirmation: Beenden, then Ja.
quit_from_main_menu() {
  wait_page main
  key Up # from the first entry up wraps to the last, "Beenden"
  expect_selected 5 main 10 18 6
  key Return
  wait_page quit
  # "Ja" (entry 0, left) is selected when the page opens; Right moves to "Nein", Left back.
  expect_quit_choice left
  key Right
  expect_quit_choice right
  key Left
  expect_quit_choice left
  key Return
  wait_exit 20
  [ "$GAME_STATUS" -eq 0 ] || fail "the game ended with status $GAME_STATUS after quitting"
}
