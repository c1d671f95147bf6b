#!/usr/bin/env python3
"""The browser journey: the page in headless Chromium, driven through the DevTools protocol
over a pipe (no extra packages). The page loads; the title picture and the main menu are on
the canvas; the three volumes turn the game's own output down at once; Enter on "Spiel starten"
starts a game and a direction key makes a hop; the game is played to "Game Over" and the
highscore entry after it lands in the stored settings; the settings, volumes and highscores
are still there after a reload; the console shows no error.

    journey.py SITE_FOLDER [--shots FOLDER] [--compare OTHER_SITE_FOLDER]

Prints the measurements (load to first frame, .wasm + .js size, game frames a second, and what
the page costs at rest and while playing, beside another build's with --compare).
Under CI=true a missing browser is a failure, never a skip."""

import base64
import functools
import http.server
import json
import os
import random
import re
import shutil
import socketserver
import struct
import subprocess
import sys
import tempfile
import threading
import time

import cost

W, H = 640, 480


def fail(message):
    print("web journey: FAILED: " + message, file=sys.stderr)
    sys.exit(1)


# ---- The pack's title picture, as the canvas shows it ----

def title_picture(pack_path):
    """Picture 0 of the picture pack as RGB triples, through RGB565 as the game draws it."""
    data = open(pack_path, "rb").read()
    if data[:8] != b"PicPack!":
        fail("the picture pack has no magic")
    position, length = struct.unpack_from("<ii", data, 16)
    key = 0x5B
    bmp = bytearray(data[position:position + length])
    for i in range(len(bmp)):
        bmp[i] = (bmp[i] - key) & 0xFF
        key = (key + 1) & 0xFF
    offset = struct.unpack_from("<I", bmp, 10)[0]
    width, height = struct.unpack_from("<ii", bmp, 18)
    bits = struct.unpack_from("<H", bmp, 28)[0]
    if (width, abs(height), bits) != (W, H, 24):
        fail("the title picture is not 640 x 480 x 24")
    row_bytes = (width * 3 + 3) // 4 * 4
    pixels = [None] * (W * H)
    for row in range(H):
        y = H - 1 - row if height > 0 else row
        base = offset + row * row_bytes
        for x in range(W):
            b, g, r = bmp[base + 3 * x], bmp[base + 3 * x + 1], bmp[base + 3 * x + 2]
            r5, g6, b5 = r >> 3, g >> 2, b >> 3
            pixels[y * W + x] = ((r5 << 3) | (r5 >> 2), (g6 << 2) | (g6 >> 4), (b5 << 3) | (b5 >> 2))
    return pixels


# ---- Chromium over the DevTools pipe ----

class Browser:
    def __init__(self, chromium, profile):
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def wire_pipes():
            # The browser reads commands on descriptor 3 and answers on 4.
            os.dup2(to_browser_r, 100)
            os.dup2(from_browser_w, 101)
            os.dup2(100, 3)
            os.dup2(101, 4)
            os.set_inheritable(3, True)
            os.set_inheritable(4, True)

        args = [chromium, "--headless=new", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-extensions", "--mute-audio",
                "--remote-debugging-pipe", "--user-data-dir=" + profile,
                "--window-size=800,600", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.log = open(os.path.join(profile, "chromium.log"), "wb")
        self.proc = subprocess.Popen(args, preexec_fn=wire_pipes, close_fds=False,
                                     stdout=self.log, stderr=self.log)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buffer = b""
        self._next_id = 0
        self._events = []
        self._lock = threading.Lock()
        self._answers = {}
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.session = None

    def _read(self):
        while True:
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                return
            self._buffer += chunk
            while b"\0" in self._buffer:
                message, self._buffer = self._buffer.split(b"\0", 1)
                msg = json.loads(message)
                with self._lock:
                    if "id" in msg:
                        self._answers[msg["id"]] = msg
                    else:
                        self._events.append(msg)

    def send(self, method, params=None, session=True, timeout=30):
        self._next_id += 1
        ident = self._next_id
        msg = {"id": ident, "method": method, "params": params or {}}
        if session and self.session:
            msg["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(msg).encode() + b"\0")
        end = time.time() + timeout
        while time.time() < end:
            with self._lock:
                if ident in self._answers:
                    answer = self._answers.pop(ident)
                    if "error" in answer:
                        raise RuntimeError(method + ": " + answer["error"].get("message", ""))
                    return answer.get("result", {})
            time.sleep(0.005)
        raise RuntimeError(method + ": no answer")

    def events(self):
        with self._lock:
            taken, self._events = self._events, []
        return taken

    def close(self):
        if self.proc.poll() is not None:
            return
        try:
            self.send("Browser.close", session=False, timeout=5)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class Page:
    def __init__(self, browser):
        self.b = browser
        targets = browser.send("Target.getTargets", session=False)["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.target = page["targetId"]
        browser.session = browser.send("Target.attachToTarget",
                                       {"targetId": page["targetId"], "flatten": True},
                                       session=False)["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            browser.send(domain + ".enable")
        # A headless page has no window focus of its own: keep it focused, as a player's is.
        browser.send("Emulation.setFocusEmulationEnabled", {"enabled": True})
        self.errors = []
        self.warnings = []

    def collect(self):
        for e in self.b.events():
            self._keep_errors(e)

    def _keep_errors(self, e):
        if e.get("sessionId") != self.b.session:
            return
        method, params = e.get("method"), e.get("params", {})
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self.errors.append("console: " + text)
        elif method == "Runtime.consoleAPICalled" and params.get("type") == "warning":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self.warnings.append("console: " + text)
        elif method == "Runtime.exceptionThrown":
            d = params.get("exceptionDetails", {})
            self.errors.append("exception: " + d.get("text", "") + " " +
                               str(d.get("exception", {}).get("description", "")))
        elif method == "Log.entryAdded" and params.get("entry", {}).get("level") == "error":
            self.errors.append("log: " + params["entry"].get("text", ""))
        elif method == "Log.entryAdded" and params.get("entry", {}).get("level") == "warning":
            self.warnings.append("log: " + params["entry"].get("text", ""))

    def eval(self, expression, timeout=30):
        r = self.b.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                             "awaitPromise": True}, timeout=timeout)
        if "exceptionDetails" in r:
            raise RuntimeError("evaluate: " + json.dumps(r["exceptionDetails"])[:300])
        return r.get("result", {}).get("value")

    def navigate(self, url):
        self.b.send("Page.navigate", {"url": url})

    def reload(self):
        self.b.send("Page.reload", {"ignoreCache": False})

    def wait_for(self, expression, timeout, what):
        end = time.time() + timeout
        while time.time() < end:
            try:
                if self.eval(expression):
                    return
            except RuntimeError:
                pass
            time.sleep(0.05)
        fail("timed out waiting for " + what)

    KEYS = {"Enter": ("Enter", 13, "\r"), "Escape": ("Escape", 27, ""),
            "ArrowUp": ("ArrowUp", 38, ""), "ArrowDown": ("ArrowDown", 40, ""),
            "ArrowLeft": ("ArrowLeft", 37, ""), "ArrowRight": ("ArrowRight", 39, ""), "F1": ("F1", 112, ""), "F11": ("F11", 122, ""),
            "Backspace": ("Backspace", 8, ""),
            "w": ("KeyW", 87, "w"), "d": ("KeyD", 68, "d"), "p": ("KeyP", 80, "p")}

    def key(self, name, hold=0.08, modifiers=0):
        code, vk, text = self.KEYS[name]
        down = {"type": "keyDown" if text and not modifiers else "rawKeyDown", "key": name,
                "code": code, "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk,
                "modifiers": modifiers}
        if text and not modifiers:
            down["text"] = text
        self.b.send("Input.dispatchKeyEvent", down)
        time.sleep(hold)
        self.b.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": name, "code": code,
                                               "windowsVirtualKeyCode": vk,
                                               "nativeVirtualKeyCode": vk,
                                               "modifiers": modifiers})
        time.sleep(0.15)

    # The characters of a German keyboard the journey types: code, key, virtual key, shift.
    TYPED = {"J": ("KeyJ", 74, True), "\u00f6": ("Semicolon", 192, False),
             "r": ("KeyR", 82, False), "g": ("KeyG", 71, False), "a": ("KeyA", 65, False),
             "d": ("KeyD", 68, False), "w": ("KeyW", 87, False), "s": ("KeyS", 83, False)}

    def type_character(self, ch):
        code, vk, shift = self.TYPED[ch]
        common = {"key": ch, "code": code, "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk,
                  "modifiers": 8 if shift else 0}
        self.b.send("Input.dispatchKeyEvent", dict(common, type="keyDown", text=ch))
        time.sleep(0.05)
        self.b.send("Input.dispatchKeyEvent", dict(common, type="keyUp"))
        time.sleep(0.15)

    def metrics(self):
        """The page's performance counters (seconds of script and of tasks so far)."""
        found = self.b.send("Performance.getMetrics")["metrics"]
        return {m["name"]: m["value"] for m in found}

    def wait_new_tab(self, timeout):
        """The address of the next page target the browser creates, or None."""
        end = time.time() + timeout
        while time.time() < end:
            for e in self.b.events():
                self._keep_errors(e)
                if e.get("method") in ("Target.targetCreated", "Target.targetInfoChanged"):
                    info = e["params"]["targetInfo"]
                    if info["type"] == "page" and info["targetId"] != self.target and \
                            info.get("url", "").startswith("http"):
                        return info["url"]
            time.sleep(0.05)
        return None

    def canvas(self):
        data = self.eval("""(() => {
            // Read through a copy made for reading, so the game's own canvas stays as a
            // player's is (and the browser has no readback to warn about).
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
        })()""")
        return base64.b64decode(data)

    def wait_rest(self, timeout, what):
        """Waits until two canvas pictures 300 ms apart are equal; returns the picture."""
        end = time.time() + timeout
        last = self.canvas()
        while time.time() < end:
            time.sleep(0.3)
            now = self.canvas()
            if now == last:
                return now
            last = now
        fail("the picture never came to rest: " + what)

    def screenshot(self, path):
        shot = self.b.send("Page.captureScreenshot", {"format": "png"})
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))


def descrambled(record):
    """The settings file's bytes as the record holds them (the file's additive scramble)."""
    key = b"Marivo7"
    return bytes((b - key[i % 7] - (i & 0xFF)) & 0xFF for i, b in enumerate(record))


def rgb(picture, x, y):
    i = 4 * (y * W + x)
    return picture[i], picture[i + 1], picture[i + 2]


FIELD_BOTTOM = 416  # the status bar below holds figures of its own (lives, logo)


def figure_centre(picture):
    """Centre of the figure's yellow-green pixels on the field (the end-to-end tests' colour
    class), or None when the field shows no figure."""
    xs = ys = n = 0
    for y in range(0, FIELD_BOTTOM, 2):
        for x in range(0, W, 2):
            r, g, b = rgb(picture, x, y)
            if g > r + 15 and r > b + 30 and g > 110:
                xs += x
                ys += y
                n += 1
    return (xs / n, ys / n, n) if n >= 80 else None


def figure_at_rest(page):
    """The figure's centre once two pictures 200 ms apart show it at the same place."""
    end = time.time() + 10
    last = None
    while time.time() < end:
        now = figure_centre(page.canvas())
        if now and last and abs(now[0] - last[0]) < 2 and abs(now[1] - last[1]) < 2:
            return now
        last = now
        time.sleep(0.2)
    fail("no figure at rest on the game screen")


def differing_box(a, b, x0=0, y0=0, x1=W, y1=H):
    box = None
    count = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            i = 4 * (y * W + x)
            if a[i:i + 3] != b[i:i + 3]:
                count += 1
                if box is None:
                    box = [x, y, x, y]
                else:
                    box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
    return box, count


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


# ---- What every browser journey starts with ----

def shots_argument():
    """The folder after --shots on the command line, made when missing; None without one."""
    if "--shots" not in sys.argv:
        return None
    shots = os.path.abspath(sys.argv[sys.argv.index("--shots") + 1])
    os.makedirs(shots, exist_ok=True)
    return shots


def skip_or_fail(who, what, fail=fail):
    """A journey that cannot run here: a failure under CI=true, where no journey may skip,
    otherwise a line saying that `who` was skipped and why."""
    if os.environ.get("CI") == "true":
        fail(what)
    print("%s: skipped, %s" % (who, what))


def find_chromium(who, fail=fail):
    """The Chromium program, or None once `who` was skipped for want of one."""
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        skip_or_fail(who, "chromium is missing", fail)
    return chromium


def check_site(site, names, fail=fail):
    for name in names:
        if not os.path.isfile(os.path.join(site, name)):
            fail(name + " is missing from " + site)


def serve_folder(folder):
    """A quiet HTTP server for `folder` on a free port of this machine, in a thread of its own;
    the server and its address."""
    handler = functools.partial(QuietHandler, directory=folder)
    httpd = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
    httpd.daemon_threads = True
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd, "http://127.0.0.1:%d/" % httpd.server_address[1]


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    site = os.path.abspath(sys.argv[1])
    compare = None
    if "--compare" in sys.argv:
        compare = os.path.abspath(sys.argv[sys.argv.index("--compare") + 1])
    shots = shots_argument()
    chromium = find_chromium("web journey")
    if not chromium:
        return
    check_site(site, ("index.html", "page.js", "marivo.js", "marivo.wasm", "marivo.gfx", "marivo.snd"))

    # The page as built, and twice with a pack missing.
    served = tempfile.mkdtemp(prefix="vm-web-site-")
    os.symlink(site, os.path.join(served, "full"))
    if compare:
        os.symlink(compare, os.path.join(served, "compared"))
    for missing in ("marivo.gfx", "marivo.snd"):
        folder = os.path.join(served, "no-" + missing.split(".")[1])
        os.mkdir(folder)
        for name in os.listdir(site):
            if name != missing:
                os.symlink(os.path.join(site, name), os.path.join(folder, name))
    httpd, url = serve_folder(served)

    profile = tempfile.mkdtemp(prefix="vm-web-journey-")
    browser = Browser(chromium, profile)
    try:
        page = Page(browser)
        run_journey(page, url + "full/", site, shots)
        run_missing_packs(page, url, shots)
        browser.close()
        # What the page costs, in fresh browsers, side by side with another build if asked.
        if compare:
            cost.report("compared", cost.measure(sys.modules[__name__], chromium, url + "compared/"))
        figures = cost.measure(sys.modules[__name__], chromium, url + "full/")
        cost.report("this build", figures)
        if figures["warnings"]:
            fail("warnings on the console while measuring:\n  " + "\n  ".join(figures["warnings"]))
    except BaseException:
        # The browser's own words about a failed run (a renderer that crashed or hung).
        alive = browser.proc.poll() is None
        browser.close()
        kept = os.path.join(tempfile.gettempdir(), "vm-web-journey-chromium.log")
        shutil.copyfile(os.path.join(profile, "chromium.log"), kept)
        print("web journey: the browser was %s; its log: %s" % ("running" if alive else "gone", kept),
              file=sys.stderr)
        raise
    finally:
        browser.close()
        httpd.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(served, ignore_errors=True)
    print("web journey: passed")


def run_missing_packs(page, url, shots):
    """The start-up messages on the page, with the desktop's texts, and what follows them."""
    shown = "document.getElementById('message').hidden === false && " \
            "document.getElementById('message-text').textContent"
    page.navigate(url + "no-gfx/")
    page.wait_for(shown, 30, "the picture pack's message")
    text = page.eval(shown)
    if text != "Ich kann die Grafiken nicht laden !":
        fail("the missing picture pack gave the message %r" % text)
    if shots:
        page.screenshot(os.path.join(shots, "message.png"))
    page.key("Enter")
    page.wait_for("document.getElementById('ended').hidden === false", 10, "the program's end")
    print("web journey: without the picture pack: %r, then the program ends" % text)

    page.navigate(url + "no-snd/")
    page.wait_for(shown, 30, "the sound pack's message")
    text = page.eval(shown)
    if text != "Etwas stimmt mit dem Soundfile nicht !":
        fail("the missing sound pack gave the message %r" % text)
    page.key("Enter")
    page.wait_for("Module.vmFirstFrameMs > 0", 20, "the menus without sound")
    page.wait_rest(15, "the main menu without sound")
    print("web journey: without the sound pack: %r, then the menus" % text)


def run_journey(page, url, site, shots):
    title = title_picture(os.path.join(site, "marivo.gfx"))

    # The page loads and shows the title with the main menu.
    page.navigate(url)
    page.wait_for("window.Module && Module.vmFirstFrameMs > 0", 30, "the first frame")
    first_frame_ms = page.eval("Module.vmFirstFrameMs")
    menu = page.wait_rest(15, "the main menu")
    if shots:
        page.screenshot(os.path.join(shots, "menu.png"))
    mismatched = []
    for y in range(H):
        for x in range(W):
            i = 4 * (y * W + x)
            if tuple(menu[i:i + 3]) != title[y * W + x]:
                mismatched.append((x, y))
    if not mismatched:
        fail("no menu panel on the title picture")
    xs = [p[0] for p in mismatched]
    ys = [p[1] for p in mismatched]
    panel = (min(xs), min(ys), max(xs) + 1, max(ys) + 1)
    panel_w, panel_h = panel[2] - panel[0], panel[3] - panel[1]
    # Everything outside one panel-sized box is the pack's title picture, pixel for pixel.
    if panel_w > 420 or panel_h > 420 or panel_w < 100 or panel_h < 100:
        fail("the picture differs from the title outside a menu panel (box %s)" % (panel,))
    print("web journey: title picture and a %d x %d menu panel on the canvas" % (panel_w, panel_h))

    # Browsers hold the page's audio back until the player's first key.
    audio_before = page.eval("Module.vmAudio ? Module.vmAudio.state : 'none'")

    # A setting: Einstellungen -> Allgemeines, the menu motion one step on.
    page.key("ArrowDown")
    page.key("ArrowDown")
    page.key("Enter")
    page.wait_rest(10, "the settings page")
    page.key("Enter")
    before = page.wait_rest(10, "the general settings page")
    stored = page.eval("Module.vmSettingsStored || 0")
    page.key("ArrowRight")
    changed = page.wait_rest(10, "the changed setting")
    box, count = differing_box(before, changed)
    if count == 0:
        fail("the menu motion did not change on the page")
    page.wait_for("(Module.vmSettingsStored || 0) > %d" % stored, 10, "the settings to be stored")
    page.key("Escape")
    page.wait_rest(10, "the settings page")

    # Tastaturbelegung: Enter on "Links" takes the four directions in turn, here A, D, W, S
    # (the game below is steered with them).
    page.key("ArrowDown")
    page.key("Enter")
    keys_before = page.wait_rest(10, "the key binding page")
    page.key("Enter")
    for ch in "adws":
        page.type_character(ch)
    keys_after = page.wait_rest(10, "the key binding page after the capture")
    if differing_box(keys_before, keys_after)[1] == 0:
        fail("the key binding page did not change")
    page.key("Escape")
    page.wait_rest(10, "the settings page")
    sound_page = set_volumes(page, shots)
    page.key("Escape")
    page.wait_rest(10, "the main menu")

    # Enter on "Spiel starten" starts a game; a bound direction key makes a hop.
    page.key("Enter")  # back from the settings, "Spiel starten" is selected again
    page.wait_for("(Module._vm_web_frames_shown && Module._vm_web_frames_shown() > 50)", 15,
                  "the game's frames")
    # The level waits for a first direction key, which brings the figure onto its start pad.
    time.sleep(2.0)
    page.key("w", hold=0.12)
    hopped = None
    for attempt, direction in enumerate(("w", "d") * 3):
        start = figure_at_rest(page)
        if attempt == 0 and shots:
            page.screenshot(os.path.join(shots, "game.png"))
        page.key(direction, hold=0.12)
        end = time.time() + 1.5
        while time.time() < end and not hopped:
            now = figure_centre(page.canvas())
            if now and (abs(now[0] - start[0]) > 20 or abs(now[1] - start[1]) > 20):
                hopped = direction
        if hopped:
            break
    page.wait_for("Module.vmAudio && Module.vmAudio.state === 'running' && Module.vmAudioHeard > 0",
                  10, "the game's sounds (audio %s before the first key)" % audio_before)
    path = page.eval("Module.vmAudioPath")
    if path != "worklet":
        fail("the game's sound does not play through the audio worklet (%s)" % path)
    print("web journey: audio %s before the first key; the game's sounds played through the %s"
          % (audio_before, path))
    if not hopped:
        fail("the figure did not move for the direction keys (at %.0f, %.0f)" % start[:2])
    # The game's own frame rate over quiet half seconds (no pictures taken); the median
    # leaves out a half second with a transition, whose steps are shown at once as well.
    rates = []
    page.b.send("Performance.enable")
    busy0 = page.metrics()
    frames0, t0 = page.eval("Module._vm_web_frames_shown()"), time.time()
    quiet_start = t0
    for _ in range(8):
        time.sleep(0.5)
        frames1, t1 = page.eval("Module._vm_web_frames_shown()"), time.time()
        rates.append((frames1 - frames0) / (t1 - t0))
        frames0, t0 = frames1, t1
    busy1 = page.metrics()
    quiet = time.time() - quiet_start
    script_share = (busy1["ScriptDuration"] - busy0["ScriptDuration"]) / quiet
    task_share = (busy1["TaskDuration"] - busy0["TaskDuration"]) / quiet
    rates.sort()
    rate = (rates[3] + rates[4]) / 2
    print("web journey: bound to A, D, W, S, the figure hopped (%s) from (%.0f, %.0f)" % (hopped, start[0], start[1]))
    if shots:
        page.screenshot(os.path.join(shots, "hop.png"))

    # Leaving the tab is going to the background: the game stops drawing and lets go of the
    # sound; back on the tab it draws again with the sound back. (A headless tab is never
    # hidden by itself, so the page is told it is.)
    page.eval(SET_HIDDEN % "true")
    time.sleep(1.5)
    frames0 = page.eval("Module._vm_web_frames_shown()")
    time.sleep(1.0)
    frames1 = page.eval("Module._vm_web_frames_shown()")
    if frames1 != frames0 or page.eval("!!Module.vmAudioNode"):
        fail("a hidden page still plays (%d frames in a second, sound %s)" %
             (frames1 - frames0, page.eval("!!Module.vmAudioNode")))
    page.eval(SET_HIDDEN % "false")
    time.sleep(1.5)
    frames2 = page.eval("Module._vm_web_frames_shown()")
    if frames2 - frames1 < 20 or not page.eval("!!Module.vmAudioNode"):
        fail("the game did not come back with the tab (%d frames, sound %s)" %
             (frames2 - frames1, page.eval("!!Module.vmAudioNode")))
    print("web journey: a hidden tab stops the game and its sound; they come back with it")
    # Back on the tab the game waits in its pause, as after going to the background.
    end = time.time() + 10
    while time.time() < end and still_banner(page) != "pause":
        time.sleep(0.2)
    if time.time() >= end:
        now = page.canvas()
        if shots:
            page.screenshot(os.path.join(shots, "not-paused.png"))
        fail("the game is not paused after the tab came back (banner %s, figure %s)"
             % (banner(now), figure_centre(now)))
    page.key("p")

    # The game played to its end: the figure waits on its pad until the pad sinks, life after
    # life, until "Game Over"; a key leaves to the highscores. Its points beat the empty table,
    # the name is typed with an umlaut and kept in the stored settings.
    play_to_game_over(page, shots)
    stored = page.eval("Module.vmSettingsStored || 0")
    page.key("Enter")
    page.wait_rest(15, "the highscore page")
    if shots:
        page.screenshot(os.path.join(shots, "name-entry.png"))
    for _ in range(20):
        page.key("Backspace", hold=0.03)
    for ch in "J\u00f6rg":
        page.type_character(ch)
    page.key("Enter")
    entered = page.wait_rest(15, "the highscores after the entry")
    if shots:
        page.screenshot(os.path.join(shots, "highscores.png"))
    page.wait_for("(Module.vmSettingsStored || 0) > %d" % stored, 10, "the highscore to be stored")
    # The row may be stored before its name is complete (the writer runs when it is due), so
    # the file is read until it holds the whole name.
    end = time.time() + 10
    while True:
        record = descrambled(bytes(page.eval("Array.from(Module.FS.readFile('/settings/marivo.ini'))")))
        if b"\x04J\xf6rg" in record:
            break
        if time.time() > end:
            if shots:
                page.screenshot(os.path.join(shots, "no-name.png"))
            words = [w.decode("cp1252", "replace") for w in re.findall(rb"[ -~\xc0-\xff]{3,}", record)]
            fail("the typed name is not in the stored settings (its texts: %s)" % words[:12])
        time.sleep(0.2)
    print("web journey: a highscore entry typed as 'J\u00f6rg' is in the stored settings")
    keep_game_recording(page)
    page.key("Escape")
    page.wait_rest(10, "the main menu after the highscores")

    # After a reload the changed setting is there: the page shows it as it was left. On the
    # way the time from the page's start to the whole main menu on the canvas is measured.
    # This page is a browser without an audio worklet: the script processor node plays.
    no_worklet = page.b.send("Page.addScriptToEvaluateOnNewDocument", {"source": NO_WORKLET})
    page.reload()
    menu_ms = time_to_picture(page, menu, panel)
    page.wait_rest(15, "the main menu after the reload")
    open_general_settings(page)
    again = page.wait_rest(10, "the general settings page after the reload")
    _, differ = differing_box(changed, again, *box_of(box))
    _, differ_from_default = differing_box(before, again, *box_of(box))
    if differ != 0 or differ_from_default == 0:
        fail("the changed setting did not survive the reload")
    print("web journey: the changed setting survived the reload")
    page.key("Escape")
    page.wait_rest(10, "the settings page after the reload")
    page.key("ArrowDown")
    page.key("ArrowDown")
    page.key("Enter")
    if differing_box(sound_page, page.wait_rest(10, "the sound page after the reload"))[1]:
        fail("the volumes did not survive the reload")
    page.wait_for("Module.vmAudioPath === 'script-processor' && Module.vmAudioHeard > 0", 10,
                  "the sound page's sound without an audio worklet (%s)"
                  % page.eval("Module.vmAudioPath || 'none'"))
    page.b.send("Page.removeScriptToEvaluateOnNewDocument", {"identifier": no_worklet["identifier"]})
    # The one warning that page earns: the browser's word that the node is old.
    page.collect()
    page.warnings = [w for w in page.warnings if "ScriptProcessorNode is deprecated" not in w]
    print("web journey: without an audio worklet the script processor node plays")
    page.key("Escape")
    page.wait_rest(10, "the settings page")
    page.key("Escape")
    page.wait_rest(10, "the main menu")
    page.key("ArrowDown")
    page.key("Enter")
    shown_again = page.wait_rest(10, "the highscores after the reload")
    if shots:
        page.screenshot(os.path.join(shots, "highscores-reloaded.png"))
    where, count = differing_box(entered, shown_again)
    if count:
        fail("the highscores page differs after the reload (box %s)" % (where,))
    page.key("Escape")
    page.wait_rest(10, "the main menu")
    print("web journey: the volumes and the highscores page survived the reload")

    # A damaged stored file gives the defaults, as on the desktop. The database is changed
    # behind the program's back, so the running program does not write it again.
    page.eval(DAMAGE_STORED_SETTINGS)
    page.reload()
    default_menu_ms = time_to_picture(page, menu, panel)
    page.wait_rest(15, "the main menu after the damage")
    open_general_settings(page)
    defaults = page.wait_rest(10, "the general settings page after the damage")
    _, differ = differing_box(before, defaults, *box_of(box))
    if differ != 0:
        fail("a damaged stored settings file did not give the defaults")
    print("web journey: a damaged stored settings file gave the defaults")
    page.key("Escape")
    page.wait_rest(10, "the settings page")
    page.key("Escape")
    page.wait_rest(10, "the main menu")

    # F11 and Alt+Enter switch the page to full screen and back.
    fullscreen = "document.fullscreenElement ? document.fullscreenElement.id : ''"
    page.key("F11")
    page.wait_for(fullscreen, 5, "full screen after F11")
    page.key("F11")
    page.wait_for("!(%s)" % fullscreen, 5, "the window after F11 again")
    page.key("Enter", modifiers=1)
    page.wait_for(fullscreen, 5, "full screen after Alt+Enter")
    page.key("Enter", modifiers=1)
    page.wait_for("!(%s)" % fullscreen, 5, "the window after Alt+Enter again")
    print("web journey: F11 and Alt+Enter switch full screen on and off")

    # Help opens the help document beside the page in a new tab.
    page.b.send("Target.setDiscoverTargets", {"discover": True}, session=False)
    page.key("F1")
    help_url = page.wait_new_tab(10)
    if not help_url or not help_url.endswith("/marivo.html"):
        fail("F1 opened no help tab (%s)" % help_url)
    print("web journey: F1 opened " + help_url)

    # The pointer through the page's scaling: a click on the title's banner opens the web
    # address in a new tab.
    rect = page.eval("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                     " return [r.left, r.top, r.width, r.height]; })()")
    x = rect[0] + (333 + 0.5) * rect[2] / W
    y = rect[1] + (440 + 0.5) * rect[3] / H
    for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
        page.b.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                 "clickCount": 1})
        time.sleep(0.1)
    web_url = page.wait_new_tab(10)
    if not web_url or "vantrel-marivolant" not in web_url:
        fail("a click on the banner opened no tab with the web address (%s)" % web_url)
    print("web journey: the banner (canvas %.0f x %.0f on the page) opened %s" %
          (rect[2], rect[3], web_url))

    page.collect()
    if page.errors:
        fail("errors on the console:\n  " + "\n  ".join(page.errors[:10]))
    if page.warnings:
        fail("warnings on the console:\n  " + "\n  ".join(page.warnings[:10]))

    size = sum(os.path.getsize(os.path.join(site, n)) for n in ("marivo.js", "marivo.wasm"))
    print("web journey: while playing the page's main thread ran script %.0f %% and tasks %.0f %% "
          "of the time" % (100 * script_share, 100 * task_share))
    print("web journey: load to the whole main menu %.0f ms (reload, menu motion \"Schnell\"), "
          "%.0f ms (reload, default motion)" % (menu_ms, default_menu_ms))
    print("web journey: load to first frame %.0f ms; marivo.js + marivo.wasm %d bytes (%.0f KB); "
          "%.1f game frames a second (half seconds %.1f..%.1f)"
          % (first_frame_ms, size, size / 1024, rate, rates[0], rates[-1]))


def keep_game_recording(page):
    """The game's recording, kept in VM_WEB_GAMES for the check by both builds (web.sh test)."""
    folder = os.environ.get("VM_WEB_GAMES")
    if not folder:
        return
    data = page.eval("""(() => {
        let d;
        try { d = Module.FS.readFile('/settings/letztes-spiel.vmrec'); } catch (e) { return null; }
        let s = '';
        for (let i = 0; i < d.length; i += 0x8000)
            s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
        return btoa(s);
    })()""")
    if data is None:
        fail("the page kept no recording of the game")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "journey-letztes-spiel.vmrec"), "wb") as f:
        f.write(base64.b64decode(data))


def peak_over(page, seconds):
    """The loudest sample of the game's own output over the next `seconds`."""
    page.eval("Module.vmAudioPeak = 0")
    time.sleep(seconds)
    return page.eval("Module.vmAudioPeak || 0")


# The three rows of the sound page, their new steps (down from the default 10) and the record
# offsets that keep them.
VOLUMES = (("Gesamt", 6, 7), ("Meer", 4, 10), ("Sound", 3, 8))


def set_volumes(page, shots):
    """On "Sound und Musik" each volume is turned down; the game's output gets quieter at once
    and the steps are stored. Returns the page's picture (first row selected) as it was left."""
    page.key("ArrowDown")
    page.key("ArrowDown")
    page.key("Enter")
    page.wait_rest(10, "the sound page")
    stored = page.eval("Module.vmSettingsStored || 0")
    for row, (name, step, _) in enumerate(VOLUMES):
        if row:
            page.key("ArrowDown")
        loud = peak_over(page, 1.5)
        for _ in range(10 - step):
            page.key("ArrowLeft", hold=0.03)
        quiet = peak_over(page, 1.5)
        print("web journey: \"%s\" 10 -> %d: output peak %d -> %d" % (name, step, loud, quiet))
        if loud == 0 or quiet == 0 or quiet * 10 > loud * 9:
            fail("\"%s\" did not turn the output down (peak %d -> %d)" % (name, loud, quiet))
    page.key("ArrowUp")
    page.key("ArrowUp")
    picture = page.wait_rest(10, "the sound page with the new volumes")
    if shots:
        page.screenshot(os.path.join(shots, "volumes.png"))
    page.wait_for("(Module.vmSettingsStored || 0) > %d" % stored, 10, "the volumes to be stored")
    record = descrambled(bytes(page.eval("Array.from(Module.FS.readFile('/settings/marivo.ini'))")))
    kept = [record[offset] for _, _, offset in VOLUMES]
    if kept != [step for _, step, _ in VOLUMES]:
        fail("the stored volumes are %s" % kept)
    page.key("Escape")
    page.wait_rest(10, "the settings page")
    return picture


def banner(picture):
    """The white text in the middle of the field by its top row: "Bereit ?" from about 196,
    "Game Over" from about 208, the start hint from 216; None without one."""
    for y in range(186, 236):
        n = 0
        for x in range(296, 344):
            r, g, b = rgb(picture, x, y)
            n += r >= 0xC0 and g >= 0xC0 and b >= 0xC0
        if n >= 3:
            if y < 202 or y >= 213:
                return "ready"
            # The pause text starts at the same height but reaches much further left.
            wide = any(min(rgb(picture, x, yy)) >= 0xC0 for yy in range(y, y + 8)
                       for x in range(150, 250))
            return "pause" if wide else "over"
    return None


def still_banner(page):
    """The banner once the top of the field stands still for 0.8 s (a transition revealing
    "Bereit ?" can look like "Game Over" for a moment); "Bereit ?" wins. "Bereit ?" and
    "Game Over" count only without the figure on the field; a pause counts with it too, since
    a paused game still draws it."""
    first = page.canvas()
    seen = []
    for _ in range(8):
        time.sleep(0.1)
        now = page.canvas()
        if now[:W * 180 * 4] != first[:W * 180 * 4]:
            return None
        state = banner(now)
        if state != "pause" and figure_shown(now):
            state = "figure"
        seen.append(state)
    if "ready" in seen and "figure" not in seen:
        return "ready"
    if seen.count("pause") >= 2:
        return "pause"
    return "over" if seen.count("over") >= 2 and "figure" not in seen else None


def figure_shown(picture):
    """Whether the whole figure is on the field: a few lit pads share its colours, never as
    many pixels as the figure has (some 750 in the halved count)."""
    found = figure_centre(picture)
    return found is not None and found[2] >= 400


GAME_FRAMES_TO_GAME_OVER = 240 * 77  # four minutes of the game's own frames
GAME_FRAMES_BEFORE_NUDGE = 30 * 77


def play_to_game_over(page, shots):
    """Hops the figure from the start pad to the one above and lets it sit there until that
    pad sinks (the start pad itself never does); after each lost life the first key brings it
    onto the start pad again; a pause (the page's focus can come and go) is ended with P.
    Returns when "Game Over" shows. The limit counts the game's frames, so a busy machine
    that runs the game slowly does not fail it; a game whose frames stop fails at once."""
    frames = lambda: page.eval("Module._vm_web_frames_shown()")
    started = time.time()
    first = frames()
    lives_lost = 0
    nudged = first
    last_frames, last_change = first, time.time()
    state = None
    seen = []  # (game frame, state) at each change of what still_banner saw
    while True:
        now_frames = frames()
        if now_frames != last_frames:
            last_frames, last_change = now_frames, time.time()
        played = now_frames - first
        if played > GAME_FRAMES_TO_GAME_OVER or time.time() - last_change > 30:
            shot = os.path.join(shots or tempfile.gettempdir(), "no-game-over.png")
            page.screenshot(shot)
            now = page.canvas()
            fail("no \"Game Over\" within %d game frames (%.0f s; %d lives lost; banner %s, "
                 "figure %s; picture %s; what the journey saw, at game frames: %s)"
                 % (played, time.time() - started, lives_lost, banner(now), figure_centre(now),
                    shot, seen[-12:]))
        state = still_banner(page)
        if not seen or seen[-1][1] != state:
            seen.append((played, state))
        if state is None and now_frames - nudged > GAME_FRAMES_BEFORE_NUDGE:
            page.key("w", hold=0.12)  # sitting on a pad that is slow to sink: the next one
            nudged = frames()
            seen.append((played, "nudged"))
        if state == "over":
            break
        if state == "pause":
            page.key("p")
        if state == "ready":
            lives_lost += 1
            page.key("w", hold=0.12)
            time.sleep(1.5)
            page.key("w", hold=0.12)
            nudged = frames()
        time.sleep(0.2)
    over = page.canvas()
    if shots:
        page.screenshot(os.path.join(shots, "game-over.png"))
    # "Game Over" blinks: the banner comes and goes while the field stays still. Its cycle is
    # 51 game frames; the samples are spread at random over up to eight cycles, so a slow
    # read of the canvas on a busy machine cannot keep meeting the same phase.
    blinks = set()
    first = page.eval("Module._vm_web_frames_shown()")
    rng = random.Random(7)
    give_up = time.time() + 60  # the game's frames stopped
    while blinks != {"over", None} and time.time() < give_up and \
            page.eval("Module._vm_web_frames_shown()") - first < 8 * 51:
        blinks.add(banner(page.canvas()))
        time.sleep(rng.uniform(0.03, 0.3))
    if blinks != {"over", None}:
        fail("\"Game Over\" does not blink on the canvas (%s)" % sorted(map(str, blinks)))
    print("web journey: \"Game Over\" on the canvas after %.0f s and %d more starts on the pad"
          % (time.time() - started, lives_lost))
    return over


# Makes the page believe it was hidden or shown again, and tells it as the browser would.
SET_HIDDEN = """(() => {
    const hidden = %s;
    Object.defineProperty(document, 'hidden', {get: () => hidden, configurable: true});
    Object.defineProperty(document, 'visibilityState',
                          {get: () => hidden ? 'hidden' : 'visible', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
    return true;
})()"""


def time_to_picture(page, picture, box):
    """Milliseconds from the page's start until the canvas shows `picture` at sample points
    inside and around `box` (the page's own clock, read with each sample)."""
    x0, y0, x1, y1 = box
    points = [(x0 + (x1 - x0) * i // 9, y0 + (y1 - y0) * j // 9) for i in range(1, 9) for j in range(1, 9)]
    points += [(x, y) for x in range(10, W, 90) for y in range(10, H, 90)]
    expected = [list(rgb(picture, x, y)) for x, y in points]
    probe = """(() => {
        const c = document.getElementById('screen');
        if (!c || !window.Module || !Module.vmFirstFrameMs) return [performance.now(), false];
        if (!window.__vmCopy) {
            const copy = document.createElement('canvas');
            copy.width = 640;
            copy.height = 480;
            window.__vmCopy = copy.getContext('2d', {willReadFrequently: true});
        }
        window.__vmCopy.drawImage(c, 0, 0);
        const d = window.__vmCopy.getImageData(0, 0, 640, 480).data;
        const points = %s, expected = %s;
        const same = points.every(([x, y], i) => {
            const k = 4 * (y * 640 + x);
            return d[k] === expected[i][0] && d[k + 1] === expected[i][1] && d[k + 2] === expected[i][2];
        });
        return [performance.now(), same];
    })()""" % (json.dumps(points), json.dumps(expected))
    end = time.time() + 30
    while time.time() < end:
        try:
            now, same = page.eval(probe)
        except RuntimeError:
            same = False
        if same:
            return now
        time.sleep(0.01)
    fail("the main menu never appeared after the reload")


def open_general_settings(page):
    page.key("ArrowDown")
    page.key("ArrowDown")
    page.key("Enter")
    page.wait_rest(10, "the settings page")
    page.key("Enter")


# Overwrites the stored settings file in the page's database with 599 bytes of nonsense.
DAMAGE_STORED_SETTINGS = """new Promise((resolve, reject) => {
    const open = indexedDB.open('/settings');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
        const tx = open.result.transaction(['FILE_DATA'], 'readwrite');
        const store = tx.objectStore('FILE_DATA');
        const get = store.get('/settings/marivo.ini');
        get.onsuccess = () => {
            const entry = get.result;
            if (!entry) { reject(new Error('no stored settings file')); return; }
            entry.contents = new Uint8Array(599).map((_, i) => (i * 37 + 11) & 255);
            entry.timestamp = new Date();
            store.put(entry, '/settings/marivo.ini');
        };
        tx.oncomplete = () => resolve(true);
        tx.onerror = () => reject(tx.error);
    };
})"""


# A browser without an audio worklet, as some older ones are.
NO_WORKLET = """(() => {
    delete window.AudioWorkletNode;
    Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', {get: () => undefined});
})()"""


def box_of(box):
    x0, y0, x1, y1 = box
    return max(0, x0 - 2), max(0, y0 - 2), min(W, x1 + 3), min(H, y1 + 3)


if __name__ == "__main__":
    main()
