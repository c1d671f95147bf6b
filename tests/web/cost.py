"""What the page costs: the share of the page's main thread and of all browser processes with
the main menu at rest and while a game runs, and how many display frames carry a new picture
while it runs. Each site is measured in a browser of its own, one after the other, so two
builds can be set side by side in one run. Figures are printed, never held to a limit."""

import os
import shutil
import tempfile
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

# Counts the pictures put on the canvas, and, on request, display frames by the browser's own
# animation frames: one is new when a picture was put since the one before. Installed before
# the page's own script runs, so it measures any build of the page alike.
FRAME_COUNTER = """(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    let puts = 0;
    CanvasRenderingContext2D.prototype.putImageData = function () {
        puts++;
        return put.apply(this, arguments);
    };
    // Also counted: display frames that came after a game frame of their own, whether that
    // changed the picture or not (the game draws nothing new in some of its frames).
    const gameFrames = () => (window.Module && Module._vm_web_frames_shown) ? Module._vm_web_frames_shown() : 0;
    window.__vmDisplayFrames = (seconds) => new Promise((resolve) => {
        let frames = 0, fresh = 0, paced = 0, seen = puts, game = gameFrames();
        const end = performance.now() + seconds * 1000;
        const tick = (now) => {
            frames++;
            if (puts !== seen) fresh++;
            if (gameFrames() !== game) paced++;
            seen = puts;
            game = gameFrames();
            if (now < end) requestAnimationFrame(tick);
            else resolve([frames, fresh, paced]);
        };
        requestAnimationFrame((now) => { seen = puts; game = gameFrames(); requestAnimationFrame(tick); });
    });
})()"""


def process_tree_ticks(root_pid):
    """User and system clock ticks of a process and all its descendants."""
    parents = {}
    ticks = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        parents[int(name)] = int(fields[1])
        ticks[int(name)] = int(fields[11]) + int(fields[12])
    total = 0
    for pid, tick in ticks.items():
        p = pid
        while p and p != root_pid:
            p = parents.get(p, 0)
        if p == root_pid:
            total += tick
    return total


class Share:
    """Main thread and process shares over one stretch of time."""

    def __init__(self, page, root_pid):
        self.page, self.root = page, root_pid
        self.task0 = page.metrics()["TaskDuration"]
        self.ticks0 = process_tree_ticks(root_pid)
        self.t0 = time.time()

    def end(self):
        task = self.page.metrics()["TaskDuration"] - self.task0
        ticks = process_tree_ticks(self.root) - self.ticks0
        wall = time.time() - self.t0
        return 100 * task / wall, 100 * ticks / CLOCK_TICKS / wall


def measure(journey, chromium, url, seconds=6.0):
    """One site in a fresh browser: rest in the main menu, then a game with the figure on its
    start pad. Returns the figures as a dict."""
    profile = tempfile.mkdtemp(prefix="vm-web-cost-")
    browser = journey.Browser(chromium, profile)
    try:
        page = journey.Page(browser)
        browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": FRAME_COUNTER})
        browser.send("Performance.enable")
        page.navigate(url)
        page.wait_for("window.Module && Module.vmFirstFrameMs > 0", 30, "the first frame")
        page.wait_rest(15, "the main menu")
        # The sound starts with the first key; a key that changes nothing on the main menu.
        page.key("ArrowDown")
        page.key("ArrowUp")
        page.wait_rest(10, "the main menu after the first key")
        time.sleep(2.0)
        share = Share(page, browser.proc.pid)
        time.sleep(seconds)
        rest_main, rest_all = share.end()

        page.key("Enter")
        page.wait_for("(Module._vm_web_frames_shown && Module._vm_web_frames_shown() > 50)", 15,
                      "the game's frames")
        time.sleep(2.0)
        page.key("ArrowUp", hold=0.12)  # the figure onto its start pad, which never sinks
        time.sleep(1.5)
        share = Share(page, browser.proc.pid)
        game0, t0 = page.eval("Module._vm_web_frames_shown()"), time.time()
        frames, fresh, paced = page.eval("window.__vmDisplayFrames(%f)" % seconds,
                                         timeout=seconds + 30)
        game_rate = (page.eval("Module._vm_web_frames_shown()") - game0) / (time.time() - t0)
        play_main, play_all = share.end()
        page.collect()
        warnings = list(page.warnings)
        return {"rest_main": rest_main, "rest_all": rest_all, "play_main": play_main,
                "play_all": play_all, "frames": frames, "fresh": fresh, "paced": paced,
                "game_rate": game_rate, "load": os.getloadavg()[0],
                "warnings": warnings,
                "audio": page.eval("Module.vmAudioPath || 'script-processor'")}
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)


def report(name, figures):
    f = figures
    per_60 = 60.0 * f["fresh"] / f["frames"] if f["frames"] else 0.0
    paced_60 = 60.0 * f["paced"] / f["frames"] if f["frames"] else 0.0
    print("web cost: %-10s main thread %.1f %% at rest, %.1f %% playing; all browser processes "
          "%.1f %% / %.1f %%; of 60 display frames while playing %.1f new (%d of %d), %.1f after "
          "a game frame; %.1f game frames a second; audio %s; %d console warnings; load %.1f"
          % (name, f["rest_main"], f["play_main"], f["rest_all"], f["play_all"], per_60,
             f["fresh"], f["frames"], paced_60, f["game_rate"], f["audio"], len(f["warnings"]),
             f["load"]))
    for w in f["warnings"][:5]:
        print("web cost: %-10s   warning: %s" % (name, w[:200]))
