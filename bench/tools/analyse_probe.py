#!/usr/bin/env python3
"""Turns one run's probe file (bench/tools/present_probe.c) and the script's marks into figures.

usage: analyse_probe.py PROBE_FILE MARKS_FILE

MARKS_FILE holds lines "<name> <CLOCK_MONOTONIC ns>" written by measure.sh (for instance
"play_begin 123", "play_end 456"). Prints "key value" lines; times in ms.
"""
import sys


def percentile(sorted_values, p):
    if not sorted_values:
        return float("nan")
    k = (len(sorted_values) - 1) * p / 100.0
    lo = int(k)
    hi = min(lo + 1, len(sorted_values) - 1)
    return sorted_values[lo] + (sorted_values[hi] - sorted_values[lo]) * (k - lo)


def reveal_flags(times):
    """Marks presents that belong to a screen reveal: a reveal shows its picture 64 times in
    about half a second (one show per 8 ms), far denser than frames ever come. Any 48
    presents in a row within 520 ms (48 frames take at least 624 ms at 13 ms) are taken as
    part of one."""
    flags = [False] * len(times)
    span, limit = 48, 520e6
    for i in range(len(times) - span + 1):
        if times[i + span - 1] - times[i] < limit:
            for k in range(i, i + span):
                flags[k] = True
    # A window may reach over a few real frames at either end of a reveal: trim those.
    i = 0
    while i < len(times):
        if not flags[i]:
            i += 1
            continue
        j = i
        while j + 1 < len(times) and flags[j + 1]:
            j += 1
        while i < j and times[i + 1] - times[i] >= 12e6:
            flags[i] = False
            i += 1
        while j > i and times[j] - times[j - 1] >= 12e6:
            flags[j] = False
            j -= 1
        i = j + 1
    return flags


def frame_stats(prefix, times, out):
    intervals = [(b - a) / 1e6 for a, b in zip(times, times[1:])]
    if not intervals:
        out.append((prefix + "_frames", 0))
        return
    s = sorted(intervals)
    inside = sum(1 for x in intervals if 13.0 <= x <= 14.0)
    out.append((prefix + "_frames", len(intervals)))
    out.append((prefix + "_mean_ms", sum(intervals) / len(intervals)))
    out.append((prefix + "_fps", 1000.0 * len(intervals) / sum(intervals)))
    for p in (1, 5, 50, 95, 99):
        out.append((prefix + "_p%d_ms" % p, percentile(s, p)))
    out.append((prefix + "_min_ms", s[0]))
    out.append((prefix + "_max_ms", s[-1]))
    out.append((prefix + "_in_13_14_pct", 100.0 * inside / len(intervals)))
    # A present comes at the end of the frame's drawing pass, so the drawing time's variation
    # moves present intervals around the loop's 13 ms either way.
    near = sum(1 for x in intervals if 12.0 <= x <= 14.0)
    out.append((prefix + "_in_12_14_pct", 100.0 * near / len(intervals)))
    edges = [0, 12, 13, 14, 15, 16, 16.5, 17, 18, 20, 25, 1e9]
    hist = []
    for lo, hi in zip(edges, edges[1:]):
        n = sum(1 for x in intervals if lo <= x < hi)
        label = "%g-%g" % (lo, hi) if hi < 1e9 else ">=%g" % lo
        hist.append("%s:%d" % (label, n))
    out.append((prefix + "_hist", ",".join(hist)))


def main():
    probe_path, marks_path = sys.argv[1], sys.argv[2]
    header, presents, markers, calls, waits = {}, [], [], [], []
    with open(probe_path) as f:
        for line in f:
            p = line.split()
            if not p:
                continue
            if p[0] == "W":
                waits.append(int(p[1]))
            elif p[0] == "P":
                presents.append((int(p[1]), int(p[2])))
            elif p[0] == "M":
                markers.append((int(p[1]), p[2]))
            elif p[0] in ("B", "E"):
                calls.append((p[0], int(p[1]), p[2], int(p[3], 16)))
            else:
                header[p[0]] = int(p[1])
    marks = {}
    with open(marks_path) as f:
        for line in f:
            p = line.split()
            if len(p) == 2:
                marks[p[0]] = int(p[1])
    child = {}
    try:
        with open(probe_path + ".child") as f:
            for line in f:
                p = line.split()
                if len(p) == 2:
                    child.setdefault(p[0], []).append(float(p[1]))
    except OSError:
        pass

    out = []
    t0 = header.get("exec_ns", 0)
    ms = lambda t: (t - t0) / 1e6
    out.append(("loader_ms", ms(header["ctor_ns"])))
    if presents:
        out.append(("first_present_ms", ms(presents[0][0])))
    pictures = [t for t, u in presents if u]
    if pictures:
        out.append(("first_picture_ms", ms(pictures[0])))

    # Start-up phases from the stamped calls (first occurrence of each).
    def first(kind, name, pred=lambda x: True):
        for k, t, n, x in calls:
            if k == kind and n == name and pred(x):
                return t
        return None

    # The OpenGL probe is the child the program waits for during start-up; the volume
    # watcher is forked too, but lives until the program ends.
    begins = [t for k, t, n, x in calls if k == "B" and n == "fork"]
    ends = [(t, x) for k, t, n, x in calls if k == "E" and n == "fork"]
    for fork_b, (_, child_pid) in zip(begins, ends):
        wait_e = first("E", "waitpid", lambda x, pid=child_pid: x == pid)
        if wait_e is not None and (not pictures or wait_e < pictures[0]):
            out.append(("phase_before_gl_child_ms", ms(fork_b)))
            out.append(("phase_gl_child_ms", (wait_e - fork_b) / 1e6))
            break
    video_b = first("B", "SDL_InitSubSystem", lambda x: x & 0x20)
    video_e = first("E", "SDL_InitSubSystem", lambda x: x & 0x20)
    if video_b and video_e:
        out.append(("phase_sdl_video_init_ms", (video_e - video_b) / 1e6))
    bmp = [t for k, t, n, x in calls if n == "SDL_LoadBMP_RW"]
    if bmp and video_e:
        out.append(("phase_video_to_window_ms", (first("B", "SDL_CreateWindow") - video_e) / 1e6))
        out.append(("phase_bmp_decode_ms", sum(
            (e - b) for b, e in zip(bmp[0::2], bmp[1::2])) / 1e6))
    win_b, win_e = first("B", "SDL_CreateWindow"), first("E", "SDL_CreateWindow")
    if win_b and win_e:
        out.append(("phase_create_window_ms", (win_e - win_b) / 1e6))
    ren_b = first("B", "SDL_CreateRenderer")
    if ren_b and presents:
        black = [t for t, u in presents if not u and t < (pictures[0] if pictures else 1 << 62)]
        if black:
            out.append(("phase_renderer_and_vsync_probe_ms", (black[-1] - ren_b) / 1e6))
            if pictures:
                out.append(("phase_probe_to_first_picture_ms", (pictures[0] - black[-1]) / 1e6))
    audio = [t for k, t, n, x in calls if n == "SDL_InitSubSystem" and x & 0x10]
    if len(audio) >= 2:
        out.append(("phase_sdl_audio_init_ms", (audio[1] - audio[0]) / 1e6))
    if "child_hwm_kb" in child:
        out.append(("gl_child_hwm_kb", max(child["child_hwm_kb"])))

    out.append(("exit_hwm_kb", header.get("hwm_kb", -1)))
    out.append(("exit_rss_kb", header.get("rss_kb", -1)))

    # Frame intervals in windows the script marked, and over the whole game.
    all_times = [t for t, u in presents]
    for name in ("idle", "ready", "play", "pause"):
        b, e = marks.get(name + "_begin"), marks.get(name + "_end")
        if b and e:
            frame_stats("frames_" + name, [t for t in all_times if b <= t <= e], out)
    on = [t for t, n in markers if n == "game_on"]
    off = [t for t, n in markers if n == "game_off"]
    if on:
        end = off[0] if off else (1 << 63)
        game = [t for t in all_times if on[0] < t < end]
        frame_stats("frames_game_all", game, out)
        flags = reveal_flags(game)
        out.append(("game_reveal_presents", sum(flags)))
        frame_stats("frames_game", [t for t, r in zip(game, flags) if not r], out)
        # The loop's own frames: the ends of its waits for the 13 ms deadline. A wait of a
        # reveal's step is far shorter; those are left out as above.
        loop = [t for t in waits if on[0] < t < end]
        flags = reveal_flags(loop)
        frame_stats("loop_game", [t for t, r in zip(loop, flags) if not r], out)
    b, e = marks.get("play_begin"), marks.get("play_end")
    if b and e and on:
        end = off[0] if off else e
        out.append(("play_in_game_pct", 100.0 * max(0, min(e, end) - b) / (e - b)))
    for k, v in out:
        print(k, "%.2f" % v if isinstance(v, float) else v)


if __name__ == "__main__":
    main()
