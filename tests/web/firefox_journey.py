#!/usr/bin/env python3
"""The browser journey's short form in a second engine: Debian's Firefox ESR headless, driven
over WebDriver BiDi (its own --remote-debugging-port, our client in bidi.py). The title
picture is on the canvas; a menu key opens a page; a game starts and a direction key makes a
hop, with the game's sound running (a PulseAudio null sink stands in for a sound card, without
which Firefox keeps its audio suspended); a setting is kept over a reload; the console shows no
error and no warning of the page's.

    firefox_journey.py SITE_FOLDER [--shots FOLDER] [--compare OTHER_SITE_FOLDER]

Prints what all Firefox processes cost with the main menu at rest and while a game runs,
beside another build's with --compare.

Under CI=true a missing Firefox or PulseAudio is a failure, never a skip."""

import http.server
import os
import pwd
import shutil
import socketserver
import subprocess
import sys
import tempfile
import time

import bidi
import cost
import journey
from journey import H, W, differing_box, figure_centre, title_picture


def fail(message):
    print("firefox journey: FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def say(message):
    print("firefox journey: " + message, flush=True)


# ---- A sound server of its own ----

class NullSink:
    """PulseAudio with one null sink, in a folder of its own outside any home. As root it runs
    as `nobody` (PulseAudio refuses root), which reads nothing but that folder."""

    def __init__(self, pulseaudio):
        self.folder = tempfile.mkdtemp(prefix="vm-pulse-")
        self.socket = os.path.join(self.folder, "native")
        run = os.path.join(self.folder, "run")
        os.mkdir(run, 0o700)
        command = [pulseaudio, "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "-n",
                   "--use-pid-file=no", "--log-target=stderr",
                   "-L", "module-null-sink sink_name=vm_null",
                   "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + self.socket]
        env = {"PATH": "/usr/bin:/bin", "HOME": self.folder, "XDG_RUNTIME_DIR": run,
               "XDG_CONFIG_HOME": os.path.join(self.folder, "config")}
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            for path in (self.folder, run):
                os.chown(path, nobody.pw_uid, nobody.pw_gid)
            runuser = shutil.which("runuser", path="/usr/sbin:/sbin:/usr/bin:/bin") or "runuser"
            command = [runuser, "-u", "nobody", "--", "/usr/bin/env"] + \
                ["%s=%s" % kv for kv in env.items()] + command
        self.log = open(os.path.join(tempfile.gettempdir(), "vm-pulse-%d.log" % os.getpid()), "wb")
        self.proc = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=self.log)
        end = time.time() + 15
        while not os.path.exists(self.socket):
            if self.proc.poll() is not None or time.time() > end:
                self.stop()
                fail("PulseAudio did not start (see %s)" % self.log.name)
            time.sleep(0.05)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


# ---- Firefox ----

# Quiet for a machine without a network: no updates, reports, first-run pages or lookups.
PREFERENCES = """
user_pref("app.update.disabledForTesting", true);
user_pref("app.normandy.enabled", false);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("extensions.update.enabled", false);
user_pref("browser.safebrowsing.update.enabled", false);
user_pref("services.settings.server", "");
"""


def free_port():
    with socketserver.TCPServer(("127.0.0.1", 0), None) as probe:
        return probe.server_address[1]


class Firefox:
    def __init__(self, firefox, pulse_socket):
        self.profile = tempfile.mkdtemp(prefix="vm-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            f.write(PREFERENCES)
        self.port = free_port()
        # Its home is the profile folder, so nothing of the caller's (or of /root) is read.
        env = dict(os.environ, PULSE_SERVER="unix:" + pulse_socket, MOZ_HEADLESS="1",
                   HOME=self.profile, XDG_CONFIG_HOME=self.profile, XDG_CACHE_HOME=self.profile)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        self.log = open(os.path.join(self.profile, "firefox.log"), "wb")
        self.proc = subprocess.Popen(
            [firefox, "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port", str(self.port), "--width", "800", "--height", "600",
             "about:blank"],
            env=env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        try:
            self.session = bidi.Session(self.port, timeout=60)
        except Exception as e:
            self.close()
            fail("no WebDriver BiDi session with Firefox (%s)" % e)

    def close(self):
        if getattr(self, "session", None):
            self.session.close()
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


# ---- The page through BiDi ----

READ_CANVAS = """(() => {
    if (!window.__vmCopy) {
        const copy = document.createElement('canvas');
        copy.width = 640;
        copy.height = 480;
        window.__vmCopy = copy.getContext('2d', {willReadFrequently: true});
    }
    window.__vmCopy.drawImage(document.getElementById('screen'), 0, 0);
    const d = window.__vmCopy.getImageData(0, 0, 640, 480).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000)
        s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return btoa(s);
})()"""


class Page:
    def __init__(self, session):
        self.s = session
        self.errors = []
        self.warnings = []

    def collect(self):
        for e in self.s.events():
            if e.get("method") != "log.entryAdded":
                continue
            entry = e.get("params", {})
            if entry.get("source", {}).get("context") not in (None, self.s.context):
                continue
            text = "%s: %s" % (entry.get("type"), entry.get("text", ""))
            if entry.get("level") == "error":
                self.errors.append(text)
            elif entry.get("level") == "warn":
                self.warnings.append(text)

    def canvas(self):
        import base64
        return base64.b64decode(self.s.eval(READ_CANVAS))

    def wait_for(self, expression, timeout, what):
        end = time.time() + timeout
        while time.time() < end:
            try:
                if self.s.eval(expression):
                    return
            except bidi.BidiError:
                pass
            time.sleep(0.05)
        fail("timed out waiting for " + what)

    def wait_rest(self, timeout, what):
        end = time.time() + timeout
        last = self.canvas()
        while time.time() < end:
            time.sleep(0.3)
            now = self.canvas()
            if now == last:
                return now
            last = now
        fail("the picture never came to rest: " + what)

    def key(self, name, hold=0.08):
        self.s.key(name, hold)

    def screenshot(self, path):
        import base64
        shot = self.s.send("browsingContext.captureScreenshot", {"context": self.s.context})
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))


def open_general_settings(page):
    page.key("ArrowDown")
    page.key("ArrowDown")
    page.key("Enter")
    page.wait_rest(10, "the settings page")
    page.key("Enter")
    return page.wait_rest(10, "the general settings page")


def run(page, url, site, shots):
    session = page.s
    title = title_picture(os.path.join(site, "marivo.gfx"))
    session.navigate(url)
    page.wait_for("window.Module && Module.vmFirstFrameMs > 0", 60, "the first frame")
    menu = page.wait_rest(20, "the main menu")
    if shots:
        page.screenshot(os.path.join(shots, "firefox-menu.png"))
    # The title picture everywhere outside one panel-sized box: the menu drawn on it.
    outside = [(x, y) for y in range(H) for x in range(W)
               if tuple(menu[4 * (y * W + x):4 * (y * W + x) + 3]) != title[y * W + x]]
    if not outside:
        fail("no menu panel on the title picture")
    xs, ys = [p[0] for p in outside], [p[1] for p in outside]
    panel = (max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
    if not (100 <= panel[0] <= 420 and 100 <= panel[1] <= 420):
        fail("the picture differs from the title outside a menu panel (%d x %d)" % panel)
    say("title picture and a %d x %d menu panel on the canvas" % panel)

    # A menu key: "Einstellungen" opens its page; a setting changes and is stored.
    before = open_general_settings(page)
    stored = session.eval("Module.vmSettingsStored || 0")
    page.key("ArrowRight")
    changed = page.wait_rest(10, "the changed setting")
    box, count = differing_box(before, changed)
    if count == 0:
        fail("the menu motion did not change on the page")
    page.wait_for("(Module.vmSettingsStored || 0) > %d" % stored, 10, "the setting to be stored")
    say("a menu key opened the settings; the menu motion changed and was stored")
    page.key("Escape")
    page.wait_rest(10, "the settings page")
    page.key("Escape")
    page.wait_rest(10, "the main menu")

    # A game, and a hop with the default keys; the sound plays through a running context.
    page.key("Enter")
    page.wait_for("Module._vm_web_frames_shown && Module._vm_web_frames_shown() > 50", 20,
                  "the game's frames")
    time.sleep(2.0)
    page.key("ArrowUp", hold=0.12)  # onto the start pad
    hopped = None
    start = None
    for direction in ("ArrowUp", "ArrowRight") * 3:
        start = journey_figure_at_rest(page)
        page.key(direction, hold=0.12)
        end = time.time() + 1.5
        while time.time() < end and not hopped:
            now = figure_centre(page.canvas())
            if now and (abs(now[0] - start[0]) > 20 or abs(now[1] - start[1]) > 20):
                hopped = direction
        if hopped:
            break
    if shots:
        page.screenshot(os.path.join(shots, "firefox-game.png"))
    if not hopped:
        fail("the figure did not move for the direction keys (at %.0f, %.0f)" % start[:2])
    say("a game started and the figure hopped (%s) from (%.0f, %.0f)" % (hopped, start[0], start[1]))
    page.wait_for("Module.vmAudio && Module.vmAudio.state === 'running' && Module.vmAudioHeard > 0",
                  15, "the game's sound (audio %s)" %
                  session.eval("Module.vmAudio ? Module.vmAudio.state : 'none'"))
    say("the game's sound plays through the %s" % session.eval("Module.vmAudioPath"))

    page.key("Escape")
    page.wait_rest(15, "the main menu after the game")

    # Over a reload the setting is as it was left.
    session.reload()
    page.wait_for("window.Module && Module.vmFirstFrameMs > 0", 60, "the first frame after the reload")
    page.wait_rest(20, "the main menu after the reload")
    again = open_general_settings(page)
    x0, y0, x1, y1 = box
    area = (max(0, x0 - 2), max(0, y0 - 2), min(W, x1 + 3), min(H, y1 + 3))
    if differing_box(changed, again, *area)[1] != 0 or differing_box(before, again, *area)[1] == 0:
        fail("the changed setting did not survive the reload")
    say("the changed setting survived the reload")

    page.collect()
    if page.errors:
        fail("errors on the console:\n  " + "\n  ".join(page.errors[:10]))
    if page.warnings:
        fail("warnings on the console:\n  " + "\n  ".join(page.warnings[:10]))


def measure_cost(firefox, sink, url, seconds=6.0):
    """All Firefox processes' share of a core with the main menu at rest (after a first key)
    and with a game running, in a fresh Firefox; and the game's frames a second."""
    browser = Firefox(firefox, sink.socket)
    try:
        session = browser.session
        page = Page(session)
        session.navigate(url)
        page.wait_for("window.Module && Module.vmFirstFrameMs > 0", 60, "the first frame")
        page.wait_rest(20, "the main menu")
        page.key("ArrowDown")
        page.key("ArrowUp")
        page.wait_rest(10, "the main menu after the first key")
        time.sleep(2.0)
        root = browser.proc.pid
        t0, ticks0 = time.time(), cost.process_tree_ticks(root)
        time.sleep(seconds)
        rest = 100 * (cost.process_tree_ticks(root) - ticks0) / cost.CLOCK_TICKS / (time.time() - t0)
        page.key("Enter")
        page.wait_for("Module._vm_web_frames_shown && Module._vm_web_frames_shown() > 50", 20,
                      "the game's frames")
        time.sleep(2.0)
        page.key("ArrowUp", hold=0.12)
        time.sleep(1.5)
        frames0 = session.eval("Module._vm_web_frames_shown()")
        t0, ticks0 = time.time(), cost.process_tree_ticks(root)
        time.sleep(seconds)
        wall = time.time() - t0
        play = 100 * (cost.process_tree_ticks(root) - ticks0) / cost.CLOCK_TICKS / wall
        rate = (session.eval("Module._vm_web_frames_shown()") - frames0) / wall
        audio = session.eval("Module.vmAudio ? Module.vmAudio.state : 'none'")
        return rest, play, rate, audio
    finally:
        browser.close()


def journey_figure_at_rest(page):
    end = time.time() + 10
    last = None
    while time.time() < end:
        now = figure_centre(page.canvas())
        if now and last and abs(now[0] - last[0]) < 2 and abs(now[1] - last[1]) < 2:
            return now
        last = now
        time.sleep(0.2)
    fail("no figure at rest on the game screen")


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    site = os.path.abspath(sys.argv[1])
    shots = journey.shots_argument()
    firefox = shutil.which("firefox-esr") or shutil.which("firefox")
    pulseaudio = shutil.which("pulseaudio")
    missing = [name for name, found in (("firefox-esr", firefox), ("pulseaudio", pulseaudio))
               if not found]
    if missing:
        journey.skip_or_fail("firefox journey", " and ".join(missing) + " missing", fail)
        return

    compare = None
    if "--compare" in sys.argv:
        compare = os.path.abspath(sys.argv[sys.argv.index("--compare") + 1])
    served = tempfile.mkdtemp(prefix="vm-firefox-site-")
    os.symlink(site, os.path.join(served, "full"))
    if compare:
        os.symlink(compare, os.path.join(served, "compared"))
    httpd, url = journey.serve_folder(served)
    sink = NullSink(pulseaudio)
    browser = None
    try:
        browser = Firefox(firefox, sink.socket)
        browser.session.subscribe("log.entryAdded")
        run(Page(browser.session), url + "full/", site, shots)
        browser.close()
        browser = None
        # What Firefox costs, side by side with another build if asked; printed, not held.
        builds = ([("compared", "compared/")] if compare else []) + [("this build", "full/")]
        for name, path in builds:
            rest, play, rate, audio = measure_cost(firefox, sink, url + path)
            print("firefox cost: %-10s all Firefox processes %.1f %% of a core at rest, %.1f %% "
                  "playing; %.1f game frames a second; audio %s; load %.1f"
                  % (name, rest, play, rate, audio, os.getloadavg()[0]), flush=True)
    finally:
        if browser:
            browser.close()
        sink.stop()
        httpd.shutdown()
        shutil.rmtree(served, ignore_errors=True)
    say("passed")


if __name__ == "__main__":
    main()
