#!/usr/bin/env bash
# Measures the real program from outside and prints the performance table of bench/README.md.
#
#   bench/measure.sh [--runs N] [--audio none|dummy|both] [--no-build] [--no-benchmarks]
#                    [--compare DIR] [--modes window,full1920,full1024]
#
# Builds Release into build-bench/ (tests off, benchmarks and bench tools on), runs the Google
# Benchmark programs, then runs the game N times (default 2) under its own Xvfb (640 x 480,
# "WINDOW"), each run in a fresh program folder so every run starts from default settings:
#   start-up      first present and first picture, stamped by the preloaded probe, from the
#                 moment launch_timed exec'd the game
#   menu idle     10 s in the main menu: utime+stime from /proc/PID/stat
#   sea           10 s in the sound page on its "Meer" row, at rest with the sea loop playing
#   ready         10 s in a new game before the first move (the "Steuertasten" hint)
#   paused        10 s after P (after a first hop)
#   playing       10 s of hops (keys held 50 ms with xdotool, Right/Up/Right...); the script
#                 does not steer, so the frog may lose its lives before the window ends:
#                 play_in_game_pct says how much of the window was still a game
#   peak memory   VmHWM of /proc/PID/status before quitting and at exit (probe), the larger
#   frame times   intervals between presents: in the windows above and over the whole game
# --audio: "none" leaves SDL's default audio driver (this machine has no sound card, so no
# device opens and nothing is mixed); "dummy" sets SDL_AUDIODRIVER=dummy, which runs the
# mixer in real time as a sound card would. SDL reads that variable; the game reads none.
# --compare DIR: also runs the program built in DIR (marivo and packs, e.g. an older build),
# alternating with this one run by run, so both are measured side by side under the same load.
# --modes: "window" is a 640 x 480 Xvfb and "WINDOW"; "full1920" and "full1024" start the game
# full screen on a 1920 x 1200 or 1024 x 768 Xvfb with openbox as window manager (the
# picture's extent on the screen is read from a screenshot: picture_w x picture_h).
# Results go to build-bench/measure/<time>/ (probe files, marks, screenshots, summary.txt).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-bench
TOOLS=$BUILD/bench-tools
RUNS=2
AUDIO=both
BUILD_IT=1
BENCHMARKS=1
WINDOW_S=10
COMPARE=""
MODES=window

while [ $# -gt 0 ]; do
    case $1 in
        --runs) RUNS=$2; shift 2 ;;
        --audio) AUDIO=$2; shift 2 ;;
        --no-build) BUILD_IT=0; shift ;;
        --no-benchmarks) BENCHMARKS=0; shift ;;
        --compare) COMPARE=$(cd "$2" && pwd); shift 2 ;;
        --modes) MODES=$(echo "$2" | tr ',' ' '); shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
case $AUDIO in
    none) AUDIO_MODES="none" ;;
    dummy) AUDIO_MODES="dummy" ;;
    both) AUDIO_MODES="none dummy" ;;
    *) echo "--audio none|dummy|both" >&2; exit 2 ;;
esac

for tool in Xvfb xdotool xdpyinfo python3 cmake; do
    command -v $tool >/dev/null || { echo "measure.sh needs $tool" >&2; exit 1; }
done

if [ $BUILD_IT = 1 ]; then
    generator=()
    command -v ninja >/dev/null && [ ! -f "$BUILD/Makefile" ] && generator=(-G Ninja)
    cmake -S "$ROOT" -B "$BUILD" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DVM_BUILD_TESTS=OFF -DVM_BUILD_BENCH=ON >"$BUILD.configure.log" 2>&1 ||
        { cat "$BUILD.configure.log" >&2; exit 1; }
    cmake --build "$BUILD" -j "$(nproc)" --target marivo packs present_probe launch_timed \
        mono_now >"$BUILD.build.log" 2>&1 || { tail -40 "$BUILD.build.log" >&2; exit 1; }
    # Each benchmark on its own: one that does not build is reported, the rest still run.
    for source in "$ROOT"/bench/*.cpp; do
        name=$(basename "$source" .cpp)
        cmake --build "$BUILD" -j "$(nproc)" --target "$name" >>"$BUILD.build.log" 2>&1 ||
            echo "benchmark $name did not build (see $BUILD.build.log)" >&2
    done
fi
for f in marivo marivo.gfx marivo.snd bench-tools/libpresent_probe.so bench-tools/launch_timed \
         bench-tools/mono_now; do
    [ -e "$BUILD/$f" ] || { echo "missing $BUILD/$f (build first)" >&2; exit 1; }
done
if [ -n "$COMPARE" ]; then
    for f in marivo marivo.gfx marivo.snd; do
        [ -e "$COMPARE/$f" ] || { echo "missing $COMPARE/$f" >&2; exit 1; }
    done
fi

OUT=$BUILD/measure/$(date +%Y%m%d-%H%M%S)
mkdir -p "$OUT"
HZ=$(getconf CLK_TCK)
now_ns() { "$TOOLS/mono_now"; }
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }

# ---- Our own X server; only the processes this script started are ever stopped ----
XVFB_PID=""
WM_PID=""
GAME_PID=""
stop_x() {
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && wait "$XVFB_PID" 2>/dev/null || true
    WM_PID=""
    XVFB_PID=""
}
cleanup() {
    [ -n "$GAME_PID" ] && kill -KILL "$GAME_PID" 2>/dev/null || true
    stop_x
}
trap cleanup EXIT

# start_x WIDTHxHEIGHT [wm]: an Xvfb on a free display number, openbox on it when asked.
start_x() {
    local n display_num=""
    for n in $(seq 140 199); do
        if [ ! -e /tmp/.X$n-lock ] && [ ! -e /tmp/.X11-unix/X$n ] &&
            ! xdpyinfo -display :$n >/dev/null 2>&1; then
            display_num=$n
            break
        fi
    done
    [ -n "$display_num" ] || { echo "no free X display number" >&2; exit 1; }
    # -noreset: without a window manager the server would reset (and compile its keymap anew)
    # whenever its last client left, which is just when the next run starts: tens of
    # milliseconds added to that run's start-up that no desktop has.
    Xvfb :$display_num -screen 0 "$1x24" -nolisten tcp -noreset >>"$OUT/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
        xdpyinfo -display :$display_num >/dev/null 2>&1 && break
        sleep 0.05
    done
    export DISPLAY=:$display_num
    if [ "${2:-}" = wm ]; then
        command -v openbox >/dev/null || { echo "full-screen modes need openbox" >&2; exit 1; }
        openbox --sm-disable >>"$OUT/openbox.log" 2>&1 &
        WM_PID=$!
        sleep 1
    fi
}
start_x 640x480

# ---- Google Benchmark programs ----
if [ $BENCHMARKS = 1 ]; then
    for b in "$BUILD"/bench_*; do
        [ -x "$b" ] || continue
        name=$(basename "$b")
        echo "== $name (load $(loadavg))" | tee "$OUT/$name.txt"
        "$b" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
            >>"$OUT/$name.txt" 2>&1 || echo "$name failed" >>"$OUT/$name.txt"
    done
fi

# ---- One run of the program ----
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
press() {
    xdotool keydown "$1"
    sleep 0.05
    xdotool keyup "$1"
}
mark() { echo "$1 $(now_ns)" >>"$RUN/marks.txt"; }
# cpu_window NAME: the program's CPU use over WINDOW_S seconds, as a percentage of one core.
cpu_window() {
    local a b t0 t1
    mark "$1_begin"
    t0=$(now_ns)
    a=$(cpu_ticks "$GAME_PID")
    if [ "$1" = play ]; then
        local i=0 end=$((t0 + WINDOW_S * 1000000000))
        while [ "$(now_ns)" -lt $end ]; do
            if [ $((i % 2)) = 0 ]; then press Right; else press Up; fi
            sleep 0.2
            i=$((i + 1))
        done
    else
        sleep $WINDOW_S
    fi
    b=$(cpu_ticks "$GAME_PID")
    t1=$(now_ns)
    mark "$1_end"
    echo "cpu_$1_pct $(python3 -c "print('%.2f' % (($b - $a) * 100.0 / $HZ / (($t1 - $t0) / 1e9)))")" \
        >>"$RUN/figures.txt"
    command -v import >/dev/null && import -window root "$RUN/$1.png" 2>/dev/null || true
}

run_once() {
    local run=$1 audio=$2 variant=${3:-} mode=${4:-window} from=$BUILD args=(WINDOW)
    [ "$variant" = before ] && from=$COMPARE
    [ "$mode" != window ] && args=()
    RUN=$OUT/run$run-$audio${variant:+-$variant}${4:+-$mode}
    mkdir -p "$RUN/prog" "$RUN/xdg"
    cp "$from/marivo" "$from/marivo.gfx" "$from/marivo.snd" "$RUN/prog/"
    [ -f "$from/marivo.html" ] && cp "$from/marivo.html" "$RUN/prog/"
    : >"$RUN/marks.txt"
    : >"$RUN/figures.txt"
    echo "load_begin $(loadavg | tr ' ' '/')" >>"$RUN/figures.txt"
    local env_audio=()
    [ "$audio" = dummy ] && env_audio=(SDL_AUDIODRIVER=dummy)
    (cd "$RUN" && exec env XDG_DATA_HOME="$RUN/xdg" "${env_audio[@]}" "$TOOLS/launch_timed" \
        "$TOOLS/libpresent_probe.so" "$RUN/probe.txt" "$RUN/prog/marivo" "${args[@]}" \
        >"$RUN/stdout.txt" 2>"$RUN/stderr.txt") &
    GAME_PID=$!
    local win=""
    for _ in $(seq 200); do
        win=$(xdotool search --name "Vantrel Marivolant" 2>/dev/null | head -1) || true
        [ -n "$win" ] && break
        sleep 0.05
    done
    [ -n "$win" ] || { echo "run $run: no window" >&2; return 1; }
    sleep 3  # the menu panel slides in
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    sleep 1
    cpu_window idle
    echo "idle_vmhwm_kb $(awk '/^VmHWM/ {print $2}' "/proc/$GAME_PID/status")" >>"$RUN/figures.txt"
    # Where the picture sits on the screen: the screenshot's extent without the black border.
    if command -v convert >/dev/null && [ -f "$RUN/idle.png" ]; then
        echo "picture_extent $(convert "$RUN/idle.png" -bordercolor black -border 1 -trim -format '%wx%h' info: 2>/dev/null)" \
            >>"$RUN/figures.txt"
    fi
    # The sound page's "Meer" row: a menu at rest with the sea loop playing.
    press Down; press Down; press Return
    sleep 2.5
    press Down; press Down; press Return
    sleep 2.5
    press Down
    sleep 1
    cpu_window sea
    press Escape
    sleep 2.5
    press Escape
    sleep 2.5
    press Return
    sleep 2  # the game screen's reveal
    cpu_window ready
    press Right  # the first hop starts the level
    sleep 0.5
    press p
    sleep 1
    cpu_window pause
    press p
    sleep 0.5
    cpu_window play  # last: random hops may lose every life before it ends
    press Escape
    sleep 3
    echo "threads $(awk '/^Threads/ {print $2}' "/proc/$GAME_PID/status")" >>"$RUN/figures.txt"
    echo "live_hwm_kb $(awk '/^VmHWM/ {print $2}' "/proc/$GAME_PID/status")" >>"$RUN/figures.txt"
    kill -TERM "$GAME_PID"
    local exited=0
    for _ in $(seq 100); do
        if ! kill -0 "$GAME_PID" 2>/dev/null; then exited=1; break; fi
        sleep 0.1
    done
    if [ $exited = 0 ]; then
        # Asked to close twice (a first close can land on a question page).
        kill -TERM "$GAME_PID" 2>/dev/null || true
        sleep 3
        kill -0 "$GAME_PID" 2>/dev/null && { kill -KILL "$GAME_PID"; echo "forced_exit 1" >>"$RUN/figures.txt"; }
    fi
    wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=""
    echo "load_end $(loadavg | tr ' ' '/')" >>"$RUN/figures.txt"
    [ -f "$RUN/probe.txt" ] && python3 "$ROOT/bench/tools/analyse_probe.py" "$RUN/probe.txt" \
        "$RUN/marks.txt" >>"$RUN/figures.txt"
    echo "== run $run, audio $audio: done (load $(loadavg))"
}

VARIANTS=""
[ -n "$COMPARE" ] && VARIANTS="after before"
stop_x
for mode in $MODES; do
    case $mode in
        window) start_x 640x480 ;;
        full1920) start_x 1920x1200 wm ;;
        full1024) start_x 1024x768 wm ;;
        *) echo "unknown mode $mode" >&2; exit 2 ;;
    esac
    for run in $(seq "$RUNS"); do
        for audio in $AUDIO_MODES; do
            if [ -z "$VARIANTS" ] && [ "$MODES" = window ]; then
                run_once "$run" "$audio"
            else
                for variant in ${VARIANTS:-after}; do
                    run_once "$run" "$audio" "$variant" "$mode"
                done
            fi
        done
    done
    stop_x
done

# ---- The table ----
python3 - "$OUT" <<'EOF' | tee "$OUT/summary.txt"
import glob, os, sys
out = sys.argv[1]
runs = sorted(glob.glob(os.path.join(out, "run*")), key=lambda p: (p.split("-")[-1], p))
figs = {}
for r in runs:
    d = {}
    for line in open(os.path.join(r, "figures.txt")):
        p = line.split(None, 1)
        if len(p) == 2:
            d[p[0]] = p[1].strip()
    figs[os.path.basename(r)] = d
rows = [
    ("first_picture_ms", "start-up to the first menu picture, ms", "< 150"),
    ("first_present_ms", "start-up to the first present (black), ms", ""),
    ("loader_ms", "  of it: dynamic loader before main, ms", ""),
    ("phase_gl_child_ms", "  of it: OpenGL probe child, ms", ""),
    ("phase_sdl_video_init_ms", "  of it: SDL video init, ms", ""),
    ("phase_bmp_decode_ms", "  of it: picture decoding, ms", ""),
    ("phase_create_window_ms", "  of it: window creation, ms", ""),
    ("phase_renderer_and_vsync_probe_ms", "  of it: renderer and vsync probe, ms", ""),
    ("phase_probe_to_first_picture_ms", "  of it: sound set-up and first menu frame, ms", ""),
    ("peak_kb", "peak memory VmHWM, MB", "< 60"),
    ("gl_child_hwm_kb", "  OpenGL probe child's own peak, MB", ""),
    ("cpu_idle_pct", "CPU in the main menu, % of a core", "< 5"),
    ("cpu_sea_pct", "CPU in the sound page at rest, the sea loop playing, %", ""),
    ("cpu_ready_pct", "CPU in a game, Ready (before the first move), %", "< 15"),
    ("cpu_play_pct", "CPU while playing, %", "< 15"),
    ("cpu_pause_pct", "CPU in a game, paused, %", ""),
    ("frames_idle_fps", "menu presents per second", ""),
    ("frames_game_frames", "game frames (whole game, reveals excluded)", ""),
    ("frames_game_in_13_14_pct", "game frames 13-14 ms, %", ">= 99"),
    ("frames_game_in_12_14_pct", "game frames 12-14 ms, %", ""),
    ("frames_game_p1_ms", "game frame time p1, ms", ""),
    ("frames_game_p50_ms", "game frame time median, ms", ""),
    ("frames_game_p99_ms", "game frame time p99, ms", ""),
    ("frames_game_max_ms", "game frame time max, ms", ""),
    ("loop_game_frames", "game loop frames (ends of its 13 ms waits, reveals excluded)", ""),
    ("loop_game_in_13_14_pct", "game loop frames 13-14 ms, %", ">= 99"),
    ("loop_game_p50_ms", "game loop frame median, ms", ""),
    ("loop_game_p99_ms", "game loop frame p99, ms", ""),
    ("loop_game_max_ms", "game loop frame max, ms", ""),
    ("idle_vmhwm_kb", "VmHWM in the main menu, MB", "<= 25"),
    ("picture_extent", "picture on the screen (menu screenshot), px", ""),
    ("frames_play_p50_ms", "frame time median while playing, ms", ""),
    ("frames_play_in_13_14_pct", "frames 13-14 ms while playing, %", ""),
    ("play_in_game_pct", "share of the playing window still in a game, %", ""),
    ("threads", "threads in the menus after a game", ""),
    ("load_begin", "load average at the start (1/5/15 min)", ""),
]
for d in figs.values():
    hwm = [float(d[k]) for k in ("live_hwm_kb", "exit_hwm_kb") if k in d and float(d[k]) > 0]
    if hwm:
        d["peak_kb"] = str(max(hwm))
def show(key, v):
    if key.endswith("_kb"):
        return "%.1f" % (float(v) / 1024)
    return v
names = list(figs)
print("| figure | target | " + " | ".join(names) + " | min | max |")
print("|---|---|" + "---|" * len(names) + "---|---|")
for key, label, target in rows:
    vals = [figs[n].get(key, "-") for n in names]
    shown = [show(key, v) if v != "-" else "-" for v in vals]
    nums = []
    for v in shown:
        try:
            nums.append(float(v))
        except ValueError:
            pass
    lo = "%.2f" % min(nums) if nums else ""
    hi = "%.2f" % max(nums) if nums else ""
    print("| %s | %s | %s | %s | %s |" % (label, target, " | ".join(shown), lo, hi))
print()
for key in ("frames_game_hist", "loop_game_hist"):
    for n in names:
        print("%s %s (ms:count): %s" % (n, key, figs[n].get(key, "")))
print()
print("results in", out)
EOF
