#!/usr/bin/env python3
"""The browser journeys of the installable page, in headless Chromium over the DevTools pipe,
served by the page's own server (scripts/webserve.py):

- offline: the first visit installs the manifest's app and the service worker; the second
  visit asks the server for nothing but the worker's check; with the network cut and the
  server stopped the page loads again and a game starts and hops;
- a new version (the site copied with another version and marked files) is taken on the next
  visit and not before, also when the page never asks it to take over, every file of a visit
  from one version, the old cache gone;
- each failure to start shows its German message: marivo.wasm missing, cut short, not
  WebAssembly; a browser without WebAssembly; JavaScript off; the page opened as a file;
- the game's message lets F5 and F12 through to the browser, and the help note names the
  page's address of the help;
- a French keyboard gives ",", "M" and the rest codes of their own, where the browser reports
  its layout and where the page learns it from the keys.

    offline_journey.py SITE_FOLDER [--shots FOLDER]

Under CI=true a missing browser is a failure, never a skip."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(SOURCE, "scripts"))
import journey  # noqa: E402
import webserve  # noqa: E402
from journey import fail  # noqa: E402


def say(text):
    print("offline journey: " + text, flush=True)


# ---- The sites ----

MARKS = {
    "index.html": lambda body, mark: body.replace(b"<head>", b'<head>\n<meta name="vm-build" content="%s">' % mark, 1),
    "page.js": lambda body, mark: b'window.vmBuildPage = "%s";\n' % mark + body,
    "page.css": lambda body, mark: body + b'\n:root { --vm-build: "%s"; }\n' % mark,
    "marivo.js": lambda body, mark: body + b'\n;window.vmBuildProgram = "%s";\n' % mark,
}

# What the page says it is made of: the marks of its files and the version of its list.
BUILD_OF_PAGE = """(() => {
    const meta = document.querySelector('meta[name=vm-build]');
    const css = getComputedStyle(document.documentElement).getPropertyValue('--vm-build');
    return [meta ? meta.content : '', window.vmBuildPage || '', css.trim().replace(/"/g, ''),
            window.vmBuildProgram || '', window.VantrelSite ? VantrelSite.version : ''];
})()"""


def list_site(folder, version):
    """The service worker's list of the folder, written by the build's own step."""
    subprocess.run(["cmake", "-DSITE=" + folder, "-DVERSION=" + version,
                    "-DTEMPLATE=" + os.path.join(SOURCE, "data", "web", "sw.js"),
                    "-P", os.path.join(SOURCE, "cmake", "webcache.cmake")], check=True)


def marked_copy(site, folder, mark, version):
    shutil.copytree(site, folder)
    for name, change in MARKS.items():
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            body = f.read()
        with open(path, "wb") as f:
            f.write(change(body, mark.encode()))
    list_site(folder, version)


def replace_contents(folder, source):
    """The server's folder gets the files of another version (as a host's upload does)."""
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    for name in os.listdir(source):
        shutil.copy2(os.path.join(source, name), os.path.join(folder, name))


class Host:
    """The page's own server on a fixed port, stopped and started again as the journey needs."""

    def __init__(self, folder, log):
        self.folder, self.log = folder, log
        self.port = 0
        self.server = None

    def start(self):
        self.server = webserve.Server(("127.0.0.1", self.port), self.folder, self.log)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    def requests(self):
        """The requests logged since the last call: (method, path, status, encoding, bytes)."""
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            lines = f.read().splitlines()
        os.truncate(self.log, 0)
        found = []
        for line in lines:
            method, path, status, encoding, sent = line.split(" ")
            found.append((method, path, int(status), encoding, int(sent)))
        return found


# ---- The page ----

def first_frame(page, what, timeout=30):
    page.wait_for("window.Module && Module.vmFirstFrameMs > 0", timeout, what)
    return page.eval("Module.vmFirstFrameMs")


def worker_state(page):
    return page.eval("""navigator.serviceWorker.getRegistration().then(r => !r ? 'none' :
        r.waiting ? 'waiting' : r.installing ? 'installing' : r.active ? r.active.state : 'none')""")


# The version caches (the worker's list of which page came from which is a cache too).
VERSION_CACHES = "caches.keys().then(k => k.filter(n => n !== 'vantrel-marivolant-pages'))"


def cache_names(page):
    return page.eval(VERSION_CACHES)


def press(page, code, key, vk, hold=0.08):
    """A key of the main block as a keyboard sends it: its place, what it types, its code."""
    common = {"code": code, "key": key, "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk}
    page.b.send("Input.dispatchKeyEvent", dict(common, type="keyDown", text=key))
    time.sleep(hold)
    page.b.send("Input.dispatchKeyEvent", dict(common, type="keyUp"))
    time.sleep(0.15)


def play_a_hop(page, what):
    """From the main menu: a game starts and the figure hops for the cursor keys."""
    page.wait_rest(15, "the main menu " + what)
    page.key("Enter")
    page.wait_for("Module._vm_web_frames_shown && Module._vm_web_frames_shown() > 50", 15,
                  "the game's frames " + what)
    time.sleep(2.0)
    page.key("ArrowUp", hold=0.12)  # onto the start pad
    for direction in ("ArrowUp", "ArrowRight") * 3:
        start = journey.figure_at_rest(page)
        page.key(direction, hold=0.12)
        end = time.time() + 1.5
        while time.time() < end:
            now = journey.figure_centre(page.canvas())
            if now and (abs(now[0] - start[0]) > 20 or abs(now[1] - start[1]) > 20):
                page.key("Escape")  # back to the menus
                return direction
    fail("the figure did not hop " + what)


def run_offline(page, host, url, v1, v2, shots):
    # First visit: the page from the server, compressed; the worker installs this version.
    page.navigate(url)
    first_ms = first_frame(page, "the first frame of the first visit")
    page.wait_for("navigator.serviceWorker.getRegistration().then(r => !!(r && r.active && "
                  "r.active.state === 'activated'))", 60, "the service worker")
    names = cache_names(page)
    if names != [v1["cache"]]:
        fail("after the first visit the caches are %s, not [%s]" % (names, v1["cache"]))
    manifest = page.b.send("Page.getAppManifest")
    if manifest.get("errors"):
        fail("the manifest has errors: %s" % manifest["errors"])
    data = json.loads(manifest.get("data") or "{}")
    purposes = sorted((i["sizes"], i.get("purpose", "any")) for i in data.get("icons", []))
    if (data.get("lang"), data.get("display"), data.get("orientation")) != ("de", "fullscreen", "landscape") or \
            purposes != [("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")]:
        fail("the manifest is not the game's: %s" % data)
    installable = page.b.send("Page.getInstallabilityErrors").get("installabilityErrors", [])
    if installable:
        fail("Chromium would not install the page: %s" % installable)
    icon = page.eval("fetch('icon-32.png').then(r => r.ok && r.headers.get('Content-Type'))")
    if icon != "image/png" or page.eval("document.querySelector('link[rel=icon]').href.endsWith('icon-32.png')") is not True:
        fail("no favicon from the game's icon (%s)" % icon)
    visit1 = host.requests()
    packed = {path: sent for method, path, status, encoding, sent in visit1
              if status == 200 and encoding == "gzip"}
    for name in ("marivo.gfx", "marivo.snd", "marivo.wasm", "marivo.js"):
        if url_path(url) + name not in packed:
            fail("%s was not sent compressed on the first visit (%s)" % (name, visit1))
    plain = sum(os.path.getsize(os.path.join(v1["folder"], n)) for n in ("marivo.gfx", "marivo.snd"))
    sent = packed[url_path(url) + "marivo.gfx"] + packed[url_path(url) + "marivo.snd"]
    say("first visit: %.0f ms to the first frame; the packs %.2f MB sent as %.2f MB gzip; "
        "%d requests; installable, cache %s" % (first_ms, plain / 1e6, sent / 1e6, len(visit1), names[0]))

    # Second visit: nothing from the server but the worker's check for a new version.
    page.reload()
    second_ms = first_frame(page, "the first frame of the second visit")
    page.wait_rest(15, "the main menu of the second visit")
    visit2 = []
    end = time.time() + 10
    while time.time() < end and not any(r[1].endswith("/sw.js") for r in visit2):
        time.sleep(0.2)
        visit2 += host.requests()
    time.sleep(0.5)
    visit2 += host.requests()
    others = [r for r in visit2 if r[1] != url_path(url) + "sw.js"]
    if others:
        fail("the second visit loaded from the server: %s" % others)
    if not page.eval("!!navigator.serviceWorker.controller"):
        fail("the second visit is not served by the worker")
    say("second visit: %.0f ms to the first frame; asked the server only %s" %
        (second_ms, ", ".join("%s %s %d" % r[:3] for r in visit2) or "nothing"))

    # Offline: the network cut and the server gone; the page loads and plays.
    page.b.send("Network.enable")
    page.b.send("Network.emulateNetworkConditions", {"offline": True, "latency": 0,
                                                     "downloadThroughput": -1, "uploadThroughput": -1})
    host.stop()
    page.reload()
    offline_ms = first_frame(page, "the first frame offline")
    if page.eval(BUILD_OF_PAGE) != ["v1"] * 4 + [v1["version"]]:
        fail("offline the page is %s" % page.eval(BUILD_OF_PAGE))
    hop = play_a_hop(page, "offline")
    if shots:
        page.screenshot(os.path.join(shots, "offline.png"))
    page.collect()
    if page.errors:
        fail("errors on the console offline:\n  " + "\n  ".join(page.errors[:10]))
    say("offline: %.0f ms to the first frame; a game started and the figure hopped (%s)" % (offline_ms, hop))

    # A new version on the server: this visit still plays the old one whole, the worker installs
    # the new one beside it; the next visit takes it, and the old cache goes.
    page.b.send("Network.emulateNetworkConditions", {"offline": False, "latency": 0,
                                                     "downloadThroughput": -1, "uploadThroughput": -1})
    replace_contents(host.folder, v2["folder"])
    host.start()
    page.reload()
    first_frame(page, "the first frame of the visit that finds the new version")
    end = time.time() + 60
    while time.time() < end and worker_state(page) != "waiting":
        time.sleep(0.2)
    if worker_state(page) != "waiting":
        fail("the new version was not installed beside the old one (%s)" % worker_state(page))
    build = page.eval(BUILD_OF_PAGE)
    if build != ["v1"] * 4 + [v1["version"]]:
        fail("the visit that found the new version mixed files: %s" % build)
    names = sorted(cache_names(page))
    if names != sorted([v1["cache"], v2["cache"]]):
        fail("with the new version waiting the caches are %s" % names)
    fetched = sorted(set(r[1][len(url_path(url)):] for r in host.requests() if r[2] in (200, 304)))
    say("the visit that found version %s played version %s whole; the worker fetched %s" %
        (v2["version"], v1["version"], ", ".join(fetched)))

    # The take-over is the browser's to grant, and Chromium puts it off while a fetch of the
    # page (its favicon) meets the old worker's stopping: this visit does not ask at all, and
    # still gets the new version whole.
    unasked = page.b.send("Page.addScriptToEvaluateOnNewDocument", {"source": """(() => {
        const post = ServiceWorker.prototype.postMessage;
        ServiceWorker.prototype.postMessage = function (message, ...rest) {
            if (message !== 'take-over') return post.call(this, message, ...rest);
        };
    })();"""})["identifier"]
    page.reload()
    taken = "window.VantrelSite && VantrelSite.version === %s && window.Module && " \
            "Module.vmFirstFrameMs > 0" % json.dumps(v2["version"])
    end = time.time() + 30
    while time.time() < end and not page.eval("(() => { try { return !!(%s); } catch (e) { return false; } })()" % taken):
        time.sleep(0.2)
    if not page.eval("(() => { try { return !!(%s); } catch (e) { return false; } })()" % taken):
        fail("the next visit did not take the new version (page %s, worker %s, caches %s)" %
             (page.eval(BUILD_OF_PAGE), worker_state(page), cache_names(page)))
    build = page.eval(BUILD_OF_PAGE)
    if build != ["v2"] * 4 + [v2["version"]]:
        fail("the next visit mixed files: %s" % build)
    page.wait_for(VERSION_CACHES + ".then(k => k.length === 1 && k[0] === %s)" % json.dumps(v2["cache"]),
                  10, "the old cache to go (caches %s)" % cache_names(page))
    page.b.send("Page.removeScriptToEvaluateOnNewDocument", {"identifier": unasked})
    host.stop()
    page.b.send("Network.emulateNetworkConditions", {"offline": True, "latency": 0,
                                                     "downloadThroughput": -1, "uploadThroughput": -1})
    page.reload()
    first_frame(page, "the new version offline")
    if page.eval(BUILD_OF_PAGE) != ["v2"] * 4 + [v2["version"]]:
        fail("offline the new version is %s" % page.eval(BUILD_OF_PAGE))
    page.b.send("Network.emulateNetworkConditions", {"offline": False, "latency": 0,
                                                     "downloadThroughput": -1, "uploadThroughput": -1})
    host.start()
    page.collect()
    if page.errors:
        fail("errors on the console with the new version:\n  " + "\n  ".join(page.errors[:10]))
    say("the next visit took version %s whole (cache %s, the old one gone), offline too" %
        (v2["version"], v2["cache"]))


def url_path(url):
    return "/" + url.split("/", 3)[3]


def failure_text(page, what):
    page.wait_for("document.getElementById('failure') && !document.getElementById('failure').hidden",
                  30, "the message for " + what)
    text = page.eval("document.getElementById('failure-text').textContent")
    if page.eval("!document.getElementById('loading').hidden"):
        fail("the loading box still stands beside the message for " + what)
    return text


def run_failures(page, base, top, site, shots):
    """Each way the game cannot start, with its words."""
    def variant(name, change):
        folder = os.path.join(top, name)
        shutil.copytree(site, folder)
        change(folder)
        return base + name + "/"

    def write(folder, name, body):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(body)

    wasm = open(os.path.join(site, "marivo.wasm"), "rb").read()
    cases = [
        ("marivo.wasm missing", variant("no-wasm", lambda f: os.remove(os.path.join(f, "marivo.wasm"))),
         ["marivo.wasm fehlt", "404", "build-web/site"]),
        ("marivo.wasm cut short", variant("cut-wasm", lambda f: write(f, "marivo.wasm", wasm[:len(wasm) // 3])),
         ["unvollst\u00e4ndig", "von"]),
        ("marivo.wasm cut short, no list", variant("cut-wasm-unlisted", lambda f: (
            write(f, "marivo.wasm", wasm[:len(wasm) // 3]), os.remove(os.path.join(f, "files.js")))),
         ["besch\u00e4digt oder unvollst\u00e4ndig"]),
        ("marivo.wasm not WebAssembly", variant("html-wasm", lambda f: write(
            f, "marivo.wasm", b"<!DOCTYPE html><title>Nicht gefunden</title>")),
         ["kein WebAssembly", "application/wasm"]),
    ]
    for what, url, words in cases:
        page.navigate(url)
        text = failure_text(page, what)
        missing = [w for w in words if w not in text]
        if missing:
            fail("the message for %s lacks %s: %r" % (what, missing, text))
        say("%s: %r" % (what, text.split("\n")[0]))
    if shots:
        page.screenshot(os.path.join(shots, "failure.png"))

    # A browser without WebAssembly.
    added = page.b.send("Page.addScriptToEvaluateOnNewDocument",
                        {"source": "delete window.WebAssembly;"})["identifier"]
    page.navigate(base + "live/")
    text = failure_text(page, "a browser without WebAssembly")
    page.b.send("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added})
    if "kein WebAssembly" not in text:
        fail("without WebAssembly the page says %r" % text)
    say("a browser without WebAssembly: %r" % text.split("\n")[0])

    # The page opened as a file.
    page.navigate("file://" + os.path.join(site, "index.html"))
    text = failure_text(page, "the page opened as a file")
    if "Bitte \u00fcber einen Webserver \u00f6ffnen: ./scripts/web.sh serve" not in text:
        fail("as a file the page says %r" % text)
    say("the page opened as a file: %r" % text.split("\n")[-1])

    # JavaScript off: the page's <noscript> text, no loading bar.
    page.b.send("Emulation.setScriptExecutionDisabled", {"value": True})
    page.navigate(base + "no-wasm/")
    time.sleep(1.5)
    shown = page.eval("""(() => {
        const box = document.getElementById('noscript');
        const loading = document.getElementById('loading');
        return [box ? box.innerText : '', box ? getComputedStyle(box).display : '',
                getComputedStyle(loading).display];
    })()""")
    if shots:
        page.screenshot(os.path.join(shots, "noscript.png"))
    page.b.send("Emulation.setScriptExecutionDisabled", {"value": False})
    if "braucht JavaScript" not in shown[0] or shown[1] == "none" or shown[2] != "none":
        fail("with JavaScript off the page shows %s" % shown)
    say("JavaScript off: %r" % shown[0].split("\n")[0])


def run_message_and_help(page, url, shots):
    """The help without a browser tab (a blocked pop-up) gives the game's note: it names the
    page's address of the help, and while it is open F5 and F12 reach the browser."""
    added = page.b.send("Page.addScriptToEvaluateOnNewDocument",
                        {"source": "window.open = function () { return null; };"})["identifier"]
    page.navigate(url)
    first_frame(page, "the first frame before the help")
    page.wait_rest(15, "the main menu before the help")
    page.key("F1")
    page.wait_for("document.getElementById('message').hidden === false", 10, "the help note")
    text = page.eval("document.getElementById('message-text').textContent")
    page.b.send("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added})
    if "/marivo/" in text.replace(url, "") or url + "marivo.html" not in text:
        fail("the help note names %r" % text)
    if shots:
        page.screenshot(os.path.join(shots, "help-note.png"))
    # Whether the page kept a key from the browser while the message is open.
    kept = page.eval("""['F5', 'F12', 'a', 'ArrowDown', 'Tab'].map(key => !window.dispatchEvent(
        new KeyboardEvent('keydown', {key: key, code: key.length === 1 ? 'KeyA' : key,
                                      cancelable: true, bubbles: true})))""")
    ctrl = page.eval("""!window.dispatchEvent(new KeyboardEvent('keydown', {key: 'r', code: 'KeyR',
        ctrlKey: true, cancelable: true, bubbles: true}))""")
    if kept != [False, False, True, True, True] or ctrl:
        fail("with the message open the page kept F5, F12, a, ArrowDown, Tab: %s, Ctrl+R: %s" % (kept, ctrl))
    if not page.eval("Module.messageOpen"):
        fail("F5 or F12 closed the message")
    page.key("Enter")
    page.wait_for("document.getElementById('message').hidden === true", 10, "the note to close")
    say("the help note names %r; F5, F12 and Ctrl+R pass through it" % text.split("\r")[-1].split("\n")[-1])


# A French keyboard's unshifted characters by place (only what differs from US letters).
FRENCH = {"KeyQ": "a", "KeyA": "q", "KeyW": "z", "KeyZ": "w", "Semicolon": "m", "KeyM": ",",
          "Comma": ";", "Period": ":", "Slash": "!", "Digit1": "&", "Digit2": "\u00e9",
          "Digit3": '"', "Digit4": "'", "Digit5": "(", "Digit6": "-", "Digit7": "\u00e8",
          "Digit8": "_", "Digit9": "\u00e7", "Digit0": "\u00e0", "Minus": ")", "Equal": "=",
          "BracketLeft": "^", "BracketRight": "$", "Quote": "\u00f9", "Backslash": "*",
          "Backquote": "\u00b2", "IntlBackslash": "<"}
FRENCH_MAP = "new Map(%s)" % json.dumps(
    [["Key" + c, FRENCH.get("Key" + c, c.lower())] for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"] +
    [[k, v] for k, v in FRENCH.items() if not k.startswith("Key")])


def bind_four(page, keys):
    """Tastaturbelegung: the four directions (left, right, up, down) bound to the keys at the
    given places; returns the stored codes in that order."""
    page.wait_rest(15, "the main menu before the key binding")
    page.key("ArrowDown")
    page.key("ArrowDown")
    page.key("Enter")
    page.wait_rest(10, "the settings page")
    page.key("ArrowDown")
    page.key("Enter")
    page.wait_rest(10, "the key binding page")
    stored = page.eval("Module.vmSettingsStored || 0")
    page.key("Enter")
    for code in keys:
        press(page, code, FRENCH.get(code, code[3:].lower()), 0)
    page.wait_rest(10, "the key binding page after the capture")
    page.key("Escape")
    page.wait_for("(Module.vmSettingsStored || 0) > %d" % stored, 10, "the bindings to be stored")
    record = journey.descrambled(bytes(page.eval("Array.from(Module.FS.readFile('/settings/marivo.ini'))")))
    right, left, up, down = record[19], record[20], record[21], record[22]
    page.key("Escape")
    return [left, right, up, down]


def run_french(page, served):
    """A French keyboard, once with the layout the browser reports and once without one: the
    keys at the places of A, ",", M and Z get codes of their own (the comma's place once gave
    M's code, so "," and "M" were one key). Each from an origin of its own, so each starts
    from the default bindings (a key bound to another direction is refused)."""
    cases = [
        ("reported", "Object.defineProperty(navigator, 'keyboard', {configurable: true, value: "
                     "{getLayoutMap: () => Promise.resolve(%s)}});" % FRENCH_MAP,
         ["KeyQ", "KeyM", "Semicolon", "KeyW"], [65, 186, 77, 90]),
        ("learned", "Object.defineProperty(navigator, 'keyboard', {configurable: true, value: undefined});",
         ["KeyQ", "Semicolon", "KeyM", "KeyW"], [65, 77, 186, 90]),
    ]
    for name, script, keys, expected in cases:
        added = page.b.send("Page.addScriptToEvaluateOnNewDocument", {"source": script})["identifier"]
        server = webserve.Server(("127.0.0.1", 0), served)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        page.navigate("http://127.0.0.1:%d/french/" % server.server_address[1])
        first_frame(page, "the first frame with a French keyboard (%s)" % name)
        reported = page.eval("!!Module.vmLayoutMap")
        codes = bind_four(page, keys)
        page.b.send("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added})
        page.navigate("about:blank")
        server.shutdown()
        server.server_close()
        if reported != (name == "reported"):
            fail("the page %s the French layout the browser reported" % ("missed" if not reported else "took"))
        if codes != expected:
            fail("French keys %s bound with the layout %s gave %s, not %s" % (keys, name, codes, expected))
        say("French keyboard, layout %s: %s bound as codes %s" % (name, " ".join(keys), codes))


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    site = os.path.abspath(sys.argv[1])
    shots = journey.shots_argument()
    chromium = journey.find_chromium("offline journey")
    if not chromium:
        return
    journey.check_site(site, ("index.html", "sw.js", "files.js", "manifest.webmanifest", "marivo.wasm"))
    with open(os.path.join(site, "files.js"), encoding="utf-8") as f:
        listed = f.read()
    version = json.loads(listed[listed.index("{"):listed.rindex("}") + 1])["version"]

    top = tempfile.mkdtemp(prefix="vm-offline-")
    profile = tempfile.mkdtemp(prefix="vm-offline-profile-")
    versions = {}
    for mark, number in (("v1", version), ("v2", "9.9.9")):
        folder = os.path.join(top, "versions", mark)
        marked_copy(site, folder, mark, number)
        with open(os.path.join(folder, "files.js"), encoding="utf-8") as f:
            text = f.read()
        versions[mark] = dict(json.loads(text[text.index("{"):text.rindex("}") + 1]), folder=folder)
    served = os.path.join(top, "served")
    os.makedirs(served)
    shutil.copytree(versions["v1"]["folder"], os.path.join(served, "live"))
    for name in ("french", "help"):
        shutil.copytree(site, os.path.join(served, name))
    host = Host(os.path.join(served, "live"), os.path.join(top, "requests.log"))
    host.start()
    # The other pages from a second server at another origin, so their storage and workers are
    # their own.
    others = webserve.Server(("127.0.0.1", 0), served)
    threading.Thread(target=others.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d/" % others.server_address[1]

    browser = journey.Browser(chromium, profile)
    try:
        page = journey.Page(browser)
        run_offline(page, host, "http://127.0.0.1:%d/" % host.port, versions["v1"], versions["v2"], shots)
        run_message_and_help(page, base + "help/", shots)
        run_french(page, served)
        run_failures(page, base, served, site, shots)
    finally:
        browser.close()
        host.stop()
        others.shutdown()
        others.server_close()
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(top, ignore_errors=True)
    say("passed")


if __name__ == "__main__":
    main()
