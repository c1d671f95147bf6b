#!/usr/bin/env python3
"""Listens to the game through a sound server's null sink: records the sink's monitor with
parec and presses keys through the X server's test extension, both stamped on one clock
(CLOCK_MONOTONIC), for bench/sound.sh.

  sound_probe.py [--as CMD] --monitor SOURCE gaps --seconds S --raw FILE
      S seconds of a game, the frog hopping in the first part; prints the gaps: runs of exact
      silence of 1 ms or more in a recording that is never silent otherwise (the sea loop;
      a silence to the end, after the game ended, is left out of the sound's seconds)
  sound_probe.py [--as CMD] --monitor SOURCE keys --count N
      N times from the main menu: a new game, the level's jingle let fade, one direction key
      in "Bereit ?", whose hop sound starts at once; prints each key-to-sound time: from the
      key event reaching the X server to the first non-silent sample of the monitor
  sound_probe.py analyse FILE   the gaps of a recording made before

--as is the command prefix that runs parec as the sound server's user (split on spaces).
Times of samples: parec delivers the monitor in small reads; a sample's time is the
earliest the reads after the key allow (arrival minus the samples after it, the lower
envelope), so a late read never makes sound look late.
"""
import argparse
import array
import ctypes
import os
import subprocess
import sys
import threading
import time

RATE = 44100
CHANNELS = 2
FRAME_BYTES = 4
GAP_MIN_FRAMES = RATE // 1000  # 1 ms of exact silence in both channels
SILENT = 64  # a sample above this (of 32767) is sound


def now_ns():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


class Keys:
    """Key presses through XTest, as a keyboard gives them: the press, held, the release."""

    def __init__(self):
        self.x = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.dpy = self.x.XOpenDisplay(None)
        if not self.dpy:
            sys.exit("sound_probe: no X display")

    def event(self, name, down):
        code = self.x.XKeysymToKeycode(self.dpy, self.x.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1 if down else 0, 0)
        self.x.XSync(self.dpy, 0)
        return now_ns()

    def press(self, name, hold=0.06):
        """The moment the press reached the X server."""
        t = self.event(name, True)
        time.sleep(hold)
        self.event(name, False)
        return t


class Recorder:
    """parec of the monitor in a thread; every read's arrival is kept."""

    def __init__(self, prefix, monitor):
        cmd = prefix + ["parec", "--raw", "--format=s16le", "--rate=%d" % RATE,
                        "--channels=%d" % CHANNELS, "--latency-msec=2",
                        "--device=" + monitor]
        self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, bufsize=0)
        self.data = bytearray()
        self.reads = []  # (arrival ns, frames received so far)
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        fd = self.proc.stdout.fileno()
        while True:
            chunk = os.read(fd, 4096)
            t = now_ns()
            if not chunk:
                return
            with self.lock:
                self.data += chunk
                self.reads.append((t, len(self.data) // FRAME_BYTES))

    def frames(self):
        with self.lock:
            return len(self.data) // FRAME_BYTES

    def stop(self):
        self.proc.terminate()
        self.proc.wait()
        self.thread.join(2)

    def samples(self):
        with self.lock:
            a = array.array("h")
            a.frombytes(bytes(self.data[: len(self.data) // FRAME_BYTES * FRAME_BYTES]))
        if sys.byteorder != "little":
            a.byteswap()
        return a

    def time_of_frame(self, since):
        """frame -> ns: the earliest the reads after frame `since` allow (a busy server or
        recorder can lose a stretch of the monitor, which moves every later frame)."""
        with self.lock:
            base = min((t - f * 1e9 / RATE for t, f in self.reads if since < f < since + RATE),
                       default=None)
        if base is None:
            return None
        return lambda frame: base + frame * 1e9 / RATE

    def await_frames(self, frames, timeout=5.0):
        end = time.monotonic() + timeout
        while self.frames() < frames and time.monotonic() < end:
            time.sleep(0.005)


def gaps_in(samples, start=0, end=None):
    """Runs of exact silence in both channels of at least GAP_MIN_FRAMES: (first frame, length)."""
    n = len(samples) // CHANNELS if end is None else end
    gaps = []
    run_start = None
    for f in range(start, n):
        if samples[2 * f] == 0 and samples[2 * f + 1] == 0:
            if run_start is None:
                run_start = f
        elif run_start is not None:
            if f - run_start >= GAP_MIN_FRAMES:
                gaps.append((run_start, f - run_start))
            run_start = None
    if run_start is not None and n - run_start >= GAP_MIN_FRAMES:
        gaps.append((run_start, n - run_start))
    return gaps


def report_gaps(samples, label):
    frames = len(samples) // CHANNELS
    # The first and last tenth of a second hold the recording's own start and end.
    skip = RATE // 10
    first, last = skip, max(skip, frames - skip)
    gaps = gaps_in(samples, first, last)
    # A silence that lasts to the end is the game's end (its sea loop stops), not a dropout.
    if gaps and gaps[-1][0] + gaps[-1][1] >= last and gaps[-1][1] >= RATE * 3 // 10:
        last = gaps.pop()[0]
    lengths = ["%.1f" % (g[1] * 1000.0 / RATE) for g in gaps]
    print("%s_seconds %.2f" % (label, frames / RATE))
    print("%s_sound_seconds %.2f" % (label, (last - first) / RATE))
    print("%s_gaps %d" % (label, len(gaps)))
    print("%s_gap_ms %s" % (label, " ".join(lengths) if lengths else "-"))
    print("%s_gap_total_ms %.1f" % (label, sum(g[1] for g in gaps) * 1000.0 / RATE))


def first_sound(samples, start):
    for f in range(start, len(samples) // CHANNELS):
        if abs(samples[2 * f]) > SILENT or abs(samples[2 * f + 1]) > SILENT:
            return f
    return None


def silent_for(rec, seconds, timeout):
    """Waits until the last `seconds` of the recording were silent; False on timeout."""
    end = time.monotonic() + timeout
    need = int(seconds * RATE)
    while time.monotonic() < end:
        time.sleep(0.1)
        s = rec.samples()
        frames = len(s) // CHANNELS
        if frames >= need and first_sound(s, frames - need) is None:
            return True
    return False


def run_gaps(args, prefix):
    keys = Keys()
    rec = Recorder(prefix, args.monitor)
    t_start = time.monotonic()
    i = 0
    while time.monotonic() < t_start + args.seconds:
        # Hops now and then in the first part, as a player's, so the effects mix over the
        # sea; later a key could end the game after "Game Over", and the sea with it.
        if time.monotonic() < t_start + min(8.0, args.seconds / 3):
            keys.press(["Right", "Up"][i % 2])
            i += 1
        time.sleep(0.6)
    rec.stop()
    samples = rec.samples()
    if args.raw:
        with open(args.raw, "wb") as f:
            f.write(samples.tobytes())
    report_gaps(samples, "rec")


def shot(name):
    folder = os.environ.get("SOUND_PROBE_SHOTS")
    if folder:
        subprocess.run(["import", "-window", "root", os.path.join(folder, name + ".png")],
                       check=False)


def run_keys(args, prefix):
    keys = Keys()
    rec = Recorder(prefix, args.monitor)
    delays = []
    misses = unclear = 0
    for n in range(args.count):
        keys.press("Return")  # "Spiel starten"
        time.sleep(1.0)
        # The level's jingle, then silence: the hop is the only sound that follows.
        shot("%02d-a-started" % n)
        if not silent_for(rec, 0.5, 10):
            shot("%02d-b-never-silent" % n)
            misses += 1
            keys.press("Escape")
            time.sleep(2.0)
            continue
        mark = rec.frames()
        t_key = keys.press(args.key)
        rec.await_frames(mark + RATE // 2)
        samples = rec.samples()
        at = rec.time_of_frame(mark)
        # Frames that had arrived before the key cannot hold its sound: the first sound after
        # them is the hop. Should the reads place it before the key, the monitor lost frames
        # in between and the time cannot be told: such a press is counted apart.
        f = first_sound(samples, mark)
        if f is None or at is None:
            shot("%02d-c-no-sound" % n)
            misses += 1
        elif at(f) < t_key:
            unclear += 1
        else:
            delays.append((at(f) - t_key) / 1e6)
        time.sleep(0.3)
        keys.press("Escape")  # back to the menus
        time.sleep(2.5)
    rec.stop()
    delays.sort()
    print("key_samples %d" % len(delays))
    print("key_misses %d" % misses)
    print("key_unclear %d" % unclear)
    if delays:
        print("key_to_sound_ms %s" % " ".join("%.1f" % d for d in delays))
        print("key_to_sound_median_ms %.1f" % delays[len(delays) // 2])
        print("key_to_sound_max_ms %.1f" % delays[-1])
        print("key_to_sound_min_ms %.1f" % delays[0])


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--as", dest="prefix", default="")
    p.add_argument("--monitor", default="")
    sub = p.add_subparsers(dest="what", required=True)
    g = sub.add_parser("gaps")
    g.add_argument("--seconds", type=float, default=30)
    g.add_argument("--raw", default="")
    k = sub.add_parser("keys")
    k.add_argument("--count", type=int, default=10)
    k.add_argument("--key", default="Up")
    a = sub.add_parser("analyse")
    a.add_argument("file")
    args = p.parse_args()
    prefix = args.prefix.split() if args.prefix else []
    if args.what == "gaps":
        run_gaps(args, prefix)
    elif args.what == "keys":
        run_keys(args, prefix)
    else:
        s = array.array("h")
        with open(args.file, "rb") as f:
            s.frombytes(f.read())
        report_gaps(s, "rec")


if __name__ == "__main__":
    main()
