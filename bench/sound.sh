#!/usr/bin/env bash
# Measures the game's sound under a real sound server and prints the table of bench/README.md:
# dropouts (gaps) in a game under load, and the time from a key to its hop sound.
#
#   bench/sound.sh [--before DIR] [--servers pulse,pipewire] [--runs N] [--seconds S]
#                  [--keys N] [--load N] [--no-build]
#
# Builds Release into build-bench/ (the game, its packs and the settings maker), starts the
# sound server as a user of its own with a null sink (tests/e2e/soundserver.sh: PulseAudio, or
# PipeWire with pipewire-pulse) and an Xvfb, and runs the game in a window, N runs (default
# 2). --before DIR (a build folder with marivo and its packs, e.g. of an older commit) runs
# that program too, alternating with this one run by run, so both see the same load. Each run:
#   keys at rest    --keys (default 12) new games from the main menu, each with one direction
#                   key in "Bereit ?" once the level's jingle has faded ("Meer" at 0, so the
#                   hop is the only sound): key event to the first non-silent sample of the
#                   sink's monitor (bench/tools/sound_probe.py); a press whose sound the
#                   monitor's lost frames would place before the key is counted apart
#                   (key_unclear)
#   gaps            --seconds (default 30) of a game with the sea loop and hops, under a load
#                   of --load busy processes (default twice the cores, stress-ng): runs of 1 ms
#                   or more of exact silence in the monitor's recording
#   keys under load the key measurement again during that load
# The load average and the share of time the virtual machine's processors were taken by its
# host ("steal", /proc/stat) are recorded with each figure. Results go to
# build-bench/sound/<time>/ (figures per run, the recordings, summary.txt).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-bench
RUNS=2
SERVERS="pulse pipewire"
SECONDS_REC=30
KEYS=12
LOAD=$((2 * $(nproc)))
BUILD_IT=1
BEFORE=""

while [ $# -gt 0 ]; do
    case $1 in
        --before) BEFORE=$(cd "$2" && pwd); shift 2 ;;
        --servers) SERVERS=$(echo "$2" | tr ',' ' '); shift 2 ;;
        --runs) RUNS=$2; shift 2 ;;
        --seconds) SECONDS_REC=$2; shift 2 ;;
        --keys) KEYS=$2; shift 2 ;;
        --load) LOAD=$2; shift 2 ;;
        --no-build) BUILD_IT=0; shift ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done

for tool in Xvfb xdotool xdpyinfo python3 cmake stress-ng sox pactl parec; do
    command -v $tool >/dev/null || { echo "sound.sh needs $tool (scripts/install-deps.sh test)" >&2; exit 1; }
done

if [ $BUILD_IT = 1 ]; then
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DVM_BUILD_TESTS=OFF \
        -DVM_BUILD_BENCH=ON >"$BUILD.configure.log" 2>&1 || { cat "$BUILD.configure.log" >&2; exit 1; }
    cmake --build "$BUILD" -j "$(nproc)" --target marivo packs settings_make \
        >"$BUILD.build.log" 2>&1 || { tail -40 "$BUILD.build.log" >&2; exit 1; }
fi
for f in marivo marivo.gfx marivo.snd bench-tools/settings_make; do
    [ -e "$BUILD/$f" ] || { echo "missing $BUILD/$f (build first)" >&2; exit 1; }
done
if [ -n "$BEFORE" ]; then
    for f in marivo marivo.gfx marivo.snd; do
        [ -e "$BEFORE/$f" ] || { echo "missing $BEFORE/$f" >&2; exit 1; }
    done
fi

OUT=$BUILD/sound/$(date +%Y%m%d-%H%M%S)
mkdir -p "$OUT"
chmod 755 "$OUT"

# What tests/e2e/soundserver.sh expects of its caller; only the processes started here are
# ever stopped, by their ids.
WORK=$OUT
PIDS=()
JOURNEY=sound
log() { echo "[sound] $*"; }
fail() { echo "sound.sh: $*" >&2; exit 1; }
skip() { fail "$*"; }
snap() { :; }
GAME_PID=""
STRESS_PID=""
cleanup() {
    local pid
    [ -n "$GAME_PID" ] && kill -KILL "$GAME_PID" 2>/dev/null
    [ -n "$STRESS_PID" ] && kill "$STRESS_PID" 2>/dev/null
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    return 0
}
trap cleanup EXIT
# shellcheck source=../tests/e2e/soundserver.sh
source "$ROOT/tests/e2e/soundserver.sh"

start_x() {
    local n
    for n in $(seq 140 199); do
        if [ ! -e /tmp/.X$n-lock ] && [ ! -e /tmp/.X11-unix/X$n ]; then
            Xvfb :$n -screen 0 640x480x24 -nolisten tcp -noreset -ac >>"$OUT/xvfb.log" 2>&1 &
            PIDS+=($!)
            export DISPLAY=:$n
            for _ in $(seq 100); do
                xdpyinfo >/dev/null 2>&1 && return 0
                sleep 0.05
            done
        fi
    done
    fail "no X server"
}

# steal and busy shares of all processors since the last call, and the load average.
STAT_LAST=""
machine_share() {
    local now
    now=$(head -1 /proc/stat)
    if [ -n "$STAT_LAST" ]; then
        python3 - "$STAT_LAST" "$now" <<'EOF'
import sys
a = [int(x) for x in sys.argv[1].split()[1:]]
b = [int(x) for x in sys.argv[2].split()[1:]]
d = [y - x for x, y in zip(a, b)]
total = sum(d[:8]) or 1
idle = d[3] + d[4]
print("busy_pct %.0f steal_pct %.0f" % (100.0 * (total - idle) / total, 100.0 * d[7] / total))
EOF
    fi
    STAT_LAST=$now
}

# start_game FROM RUN MASTER SEA EFFECTS: a portable copy of FROM's program in RUN, with
# those volume steps, in a window, as the sound server's user.
start_game() {
    local from=$1 run=$2
    mkdir -p "$run/prog"
    cp "$from/marivo" "$from/marivo.gfx" "$from/marivo.snd" "$run/prog/"
    rm -f "$run/prog/marivo.ini"
    "$BUILD/bench-tools/settings_make" "$run/prog" "$3" "$4" "$5"
    chown -R "$SOUND_UID:$SOUND_GID" "$run/prog"
    chmod 755 "$run" "$run/prog"
    (cd "$run/prog" && exec "${AS_SOUND_USER[@]}" env HOME="$SOUND_HOME" \
        XDG_RUNTIME_DIR="$SOUND_RUNTIME" XDG_DATA_HOME="$run/prog" DISPLAY="$DISPLAY" \
        ./marivo WINDOW >"$run/game.out" 2>&1) &
    GAME_PID=$!
    local win=""
    for _ in $(seq 200); do
        win=$(xdotool search --onlyvisible --name "Vantrel Marivolant" 2>/dev/null | head -1) || true
        [ -n "$win" ] && break
        sleep 0.05
    done
    [ -n "$win" ] || fail "no game window ($run)"
    sleep 3  # the menu panel slides in
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    sleep 0.5
    # The stream as the server sees it: its buffer and the sink's latency.
    as_sound_user pactl list sink-inputs 2>/dev/null |
        grep -E 'Latency|client.api|node.latency' | tr -s ' \t' ' ' | tr '\n' ';' >"$run/stream.txt" || true
}

stop_game() {
    kill -TERM "$GAME_PID" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.05; done
    kill -KILL "$GAME_PID" 2>/dev/null || true
    wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=""
}

probe() {
    python3 "$ROOT/bench/tools/sound_probe.py" --as "${AS_SOUND_USER[*]} env HOME=$SOUND_HOME XDG_RUNTIME_DIR=$SOUND_RUNTIME" \
        --monitor "$MONITOR" "$@"
}

keys_figures() {
    local label=$1 run=$2
    machine_share >/dev/null
    start_game "$3" "$run" 10 0 10
    probe keys --count "$KEYS" | sed "s/^/${label}_/" >>"$run/figures.txt"
    echo "${label}_load $(cut -d' ' -f1 /proc/loadavg) $(machine_share)" >>"$run/figures.txt"
    stop_game
}

start_load() {
    stress-ng --cpu "$LOAD" --timeout 600s >/dev/null 2>&1 &
    STRESS_PID=$!
    sleep 2
}
stop_load() {
    kill "$STRESS_PID" 2>/dev/null || true
    wait "$STRESS_PID" 2>/dev/null || true
    STRESS_PID=""
    sleep 3  # the machine settles
}

run_once() {
    local server=$1 n=$2 variant=$3 from=$BUILD run
    [ "$variant" = before ] && from=$BEFORE
    run=$OUT/$server-$variant-$n
    mkdir -p "$run"
    : >"$run/figures.txt"
    keys_figures rest "$run" "$from"
    start_load
    machine_share >/dev/null
    start_game "$from" "$run" 10 10 10
    xdotool key Return  # "Spiel starten"
    sleep 2.5
    probe gaps --seconds "$SECONDS_REC" --raw "$run/game.raw" >>"$run/figures.txt"
    echo "gaps_load $(cut -d' ' -f1 /proc/loadavg) $(machine_share)" >>"$run/figures.txt"
    stop_game
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$run/game.raw" -n stats 2>&1 |
        awk '/RMS lev dB/ {print "rec_rms_db", $4}' >>"$run/figures.txt"
    keys_figures load "$run" "$from"
    stop_load
    echo "== $server $variant run $n: $(tr '\n' ' ' <"$run/figures.txt" | cut -c1-200)"
}

VARIANTS="after"
[ -n "$BEFORE" ] && VARIANTS="after before"
for server in $SERVERS; do
    WORK=$OUT/$server
    mkdir -p "$WORK"
    chmod 755 "$WORK"
    start_sound_server "$server"
    MONITOR="$(as_sound_user pactl get-default-sink).monitor"
    start_x
    set_sink_volume 65536
    for n in $(seq "$RUNS"); do
        for variant in $VARIANTS; do
            run_once "$server" "$n" "$variant"
        done
    done
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    PIDS=()
    sleep 1
done

# ---- The table ----
python3 - "$OUT" "$SECONDS_REC" <<'EOF' | tee "$OUT/summary.txt"
import glob, os, sys
out = sys.argv[1]
rows = {}
for d in sorted(glob.glob(os.path.join(out, "*-*-*"))):
    if not os.path.isdir(d):
        continue
    server, variant, n = os.path.basename(d).rsplit("-", 2)
    f = {}
    for line in open(os.path.join(d, "figures.txt")):
        p = line.split(None, 1)
        if len(p) == 2:
            f[p[0]] = p[1].strip()
    rows.setdefault((server, variant), []).append(f)
def span(vals):
    nums = [float(v) for v in vals if v not in ("", "-")]
    if not nums:
        return "-"
    lo, hi = min(nums), max(nums)
    return ("%g" % lo) if lo == hi else ("%g – %g" % (lo, hi))
print("| server | program | gaps in %s s of a game under load: count (ms in all, s of sound) | key to sound at rest, median / max ms | under load, median / max ms | at the gaps: load average, busy, steal |" % sys.argv[2])
print("|---|---|---|---|---|---|")
for (server, variant), fs in sorted(rows.items()):
    gaps = "; ".join("%s (%s ms, %s s)" % (f.get("rec_gaps", "-"), f.get("rec_gap_total_ms", "-"),
                                         f.get("rec_sound_seconds", "-")) for f in fs)
    rest = "%s / %s" % (span([f.get("rest_key_to_sound_median_ms", "") for f in fs]),
                        span([f.get("rest_key_to_sound_max_ms", "") for f in fs]))
    load = "%s / %s" % (span([f.get("load_key_to_sound_median_ms", "") for f in fs]),
                        span([f.get("load_key_to_sound_max_ms", "") for f in fs]))
    ctx = "; ".join(f.get("gaps_load", "-") for f in fs)
    print("| %s | %s | %s | %s | %s | %s |" % (server, variant, gaps, rest, load, ctx))
print()
print("results in", out)
EOF
