#!/usr/bin/env python3
"""The browser journey of recorded games, in headless Chromium (the browser journey's driver).
A recording made on the desktop is handed to the page with its open button and plays in the
page's game with the banner, then the menus come back. A game is played to Game Over, its
highscore row entered and watched from the highscores page; the page's recordings (the row's,
downloaded with the page's button, and the last game's) are then verified by the desktop
program and by the browser build's checker, which must print the same lines.

    replay_journey.py SITE_FOLDER --native MARIVO --node-checker MARIVO_VERIFY_JS
                      --desktop-recording FILE --out FOLDER [--shots FOLDER]

Under CI=true a missing browser is a failure, never a skip."""

import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import journey  # noqa: E402  (the browser journey's driver and picture helpers)

W, H = journey.W, journey.H
fail = journey.fail


def argument(name):
    if name not in sys.argv:
        fail("missing " + name)
    return os.path.abspath(sys.argv[sys.argv.index(name) + 1])


def banner_text_shown(picture):
    """The replay's banner at the top left: light text pixels in its row."""
    lit = 0
    for y in range(7, 21):
        for x in range(6, 200):
            r, g, b = journey.rgb(picture, x, y)
            lit += r >= 0xC0 and g >= 0xC0 and b >= 0xC0
    return lit >= 40


def wait_banner(page, timeout, what):
    end = time.time() + timeout
    while time.time() < end:
        if banner_text_shown(page.canvas()):
            return
        time.sleep(0.1)
    fail("no replay banner: " + what)


def wait_no_banner_at_rest(page, timeout, what):
    end = time.time() + timeout
    while time.time() < end:
        if not banner_text_shown(page.canvas()):
            picture = page.wait_rest(15, what)
            if not banner_text_shown(picture):
                return picture
        time.sleep(0.3)
    fail("the replay did not end: " + what)


def drown_to_game_over(page):
    """Up from the start pad, then wait there until the pad sinks; again after each life."""
    end = time.time() + 240
    nudged = time.time()
    while time.time() < end:
        state = journey.still_banner(page)
        if state == "over":
            return
        if state == "pause":
            page.key("p")
        if state == "ready":
            page.key("ArrowUp", hold=0.12)
            time.sleep(1.5)
            page.key("ArrowUp", hold=0.12)
            nudged = time.time()
        elif time.time() - nudged > 30:
            page.key("ArrowUp", hold=0.12)
            nudged = time.time()
        time.sleep(0.2)
    fail("no Game Over within four minutes")


def read_page_file(page, path):
    data = page.eval("""(() => {
        let d;
        try { d = Module.FS.readFile(%r); } catch (e) { return null; }
        let s = '';
        for (let i = 0; i < d.length; i += 0x8000)
            s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
        return btoa(s);
    })()""" % path)
    return None if data is None else base64.b64decode(data)


def hand_file(page, selector, path):
    document = page.b.send("DOM.getDocument", {"depth": -1})
    node = page.b.send("DOM.querySelector", {"nodeId": document["root"]["nodeId"],
                                             "selector": selector})["nodeId"]
    page.b.send("DOM.setFileInputFiles", {"nodeId": node, "files": [path]})


def check_both(native, node_checker, path):
    """The desktop's and the browser build's lines for one recording; both must verify."""
    lines = []
    for command in ([native, "--verify", path], ["node", node_checker, path]):
        done = subprocess.run(command, capture_output=True, text=True, timeout=60,
                              env=dict(os.environ, NODE_PATH="/usr/share/nodejs"))
        lines.append(done.stdout.strip())
        if done.returncode != 0:
            fail("%s: %s gave %r (exit %d) %s" % (os.path.basename(path), command[0],
                                                  done.stdout.strip(), done.returncode,
                                                  done.stderr.strip()))
    if lines[0] != lines[1]:
        fail("%s: the desktop says %r, the browser build %r" % (path, lines[0], lines[1]))
    return lines[0]


def run(page, url, args):
    page.b.send("DOM.enable")
    page.navigate(url)
    page.wait_for("window.Module && Module.vmFirstFrameMs > 0", 30, "the first frame")
    menu = page.wait_rest(15, "the main menu")

    # A desktop recording, handed over with the page's open button, plays in the page.
    hand_file(page, "#replay-file", args["desktop"])
    wait_banner(page, 20, "the handed desktop recording")
    if args["shots"]:
        page.screenshot(os.path.join(args["shots"], "replay-handed.png"))
    back = wait_no_banner_at_rest(page, 120, "the handed recording")
    _, count = journey.differing_box(menu, back)
    if count:
        fail("the main menu did not come back after the handed recording (%d pixels)" % count)
    print("web replay journey: a desktop recording handed to the page played and the menu came back")

    # A game to Game Over and its highscore row.
    page.key("Enter")
    time.sleep(2)
    drown_to_game_over(page)
    page.key("Enter")
    page.wait_rest(15, "the highscores page")
    for ch in "Jörg":
        page.type_character(ch)
    page.key("Enter")
    table = page.wait_rest(15, "the highscores after the entry")
    page.key("ArrowDown")  # the first row
    lit = page.wait_rest(10, "the highlighted row")
    if not journey.differing_box(table, lit)[1]:
        fail("ArrowDown highlighted no row")
    page.key("Enter")
    wait_banner(page, 20, "the highscore row's replay")
    if args["shots"]:
        page.screenshot(os.path.join(args["shots"], "replay-row.png"))
    page.key("ArrowRight")  # faster: it ends sooner
    page.key("ArrowRight")
    after = wait_no_banner_at_rest(page, 120, "the row's replay")
    if journey.differing_box(lit, after)[1]:
        fail("the highscores page did not come back as it was after the replay")
    print("web replay journey: the game's highscore row played on the highscores page")

    # The row's recording through the page's download button, and the last game's.
    downloads = tempfile.mkdtemp(prefix="vm-web-downloads-")
    page.b.send("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads},
                session=False)
    page.eval("document.getElementById('replay-row').value = 'highscore-1.vmrec'")
    page.eval("document.getElementById('replay-download').click()")
    downloaded = os.path.join(downloads, "highscore-1.vmrec")
    end = time.time() + 15
    while time.time() < end and not os.path.isfile(downloaded):
        time.sleep(0.1)
    if not os.path.isfile(downloaded):
        fail("the download button gave no file")
    row = read_page_file(page, "/settings/highscore-1.vmrec")
    if row is None or open(downloaded, "rb").read() != row:
        fail("the downloaded recording is not the row's recording")
    last = read_page_file(page, "/settings/letztes-spiel.vmrec")
    if last is None:
        fail("the page kept no recording of the last game")
    os.makedirs(args["out"], exist_ok=True)
    shutil.copy(downloaded, os.path.join(args["out"], "browser-highscore-1.vmrec"))
    with open(os.path.join(args["out"], "browser-letztes-spiel.vmrec"), "wb") as f:
        f.write(last)
    shutil.rmtree(downloads, ignore_errors=True)
    for name in ("browser-highscore-1.vmrec", "browser-letztes-spiel.vmrec"):
        line = check_both(args["native"], args["node"], os.path.join(args["out"], name))
        print("web replay journey: %s: %s (desktop and browser build alike)" % (name, line))

    page.collect()
    # Chromium notes a lost life's vibration before the first tap on the page as an error-level
    # intervention; that is the browser declining, not a fault of the page.
    errors = [e for e in page.errors if "navigator.vibrate" not in e]
    if errors:
        fail("errors on the console:\n  " + "\n  ".join(errors[:10]))


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    site = os.path.abspath(sys.argv[1])
    args = {"native": argument("--native"), "node": argument("--node-checker"),
            "desktop": argument("--desktop-recording"), "out": argument("--out"),
            "shots": argument("--shots") if "--shots" in sys.argv else None}
    if args["shots"]:
        os.makedirs(args["shots"], exist_ok=True)
    chromium = journey.find_chromium("web replay journey")
    if not chromium:
        return
    httpd, url = journey.serve_folder(site)
    profile = tempfile.mkdtemp(prefix="vm-web-replay-")
    browser = journey.Browser(chromium, profile)
    try:
        run(journey.Page(browser), url, args)
    finally:
        browser.close()
        httpd.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    print("web replay journey: passed")


if __name__ == "__main__":
    main()
