#!/usr/bin/env python3
"""The board's browser journey: the real marivo-board serves the browser game; a game is
played on that page to "Game Over", the highscore name typed, and the page's offer to enter
it into the world highscore list accepted; the board verifies it and answers the rank; the
game is on /weltrangliste and its "Ansehen" link opens the game playing it. On a plain static
host the page offers nothing. Headless Chromium over the DevTools pipe (tests/web/journey.py).

    journey_board.py BOARD_PROGRAM SITE_FOLDER [--shots FOLDER]

Under CI=true a missing browser is a failure, never a skip."""

import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
import journey  # noqa: E402  (the browser, the page and the game's pictures)
from journey import Browser, Page, banner, still_banner  # noqa: E402


def fail(message):
    print("board journey: FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def play_to_game_over(page, shots):
    """As the web journey plays, with the game's own keys (its journey binds others): the
    figure hops from the start pad and waits until its pad sinks, life after life."""
    end = time.time() + 240
    nudged = time.time()
    while time.time() < end:
        state = still_banner(page)
        if state == "over":
            return
        if state is None and time.time() - nudged > 30:
            page.key("ArrowUp", hold=0.12)
            nudged = time.time()
        if state == "pause":
            page.key("p")
        if state == "ready":
            page.key("ArrowUp", hold=0.12)
            time.sleep(1.5)
            page.key("ArrowUp", hold=0.12)
            nudged = time.time()
        time.sleep(0.2)
    if shots:
        page.screenshot(os.path.join(shots, "no-game-over.png"))
    fail("no \"Game Over\" within four minutes")


def start_board(program, site, folder):
    log_path = os.path.join(folder, "board.log")
    log = open(log_path, "wb")
    proc = subprocess.Popen([program, "--listen", "127.0.0.1:0", "--site", site, "--verifiers", "2",
                             "--database", "sqlite:" + os.path.join(folder, "board.sqlite")],
                            stdout=subprocess.DEVNULL, stderr=log)
    end = time.time() + 30
    while time.time() < end:
        text = open(log_path, "rb").read().decode("utf-8", "replace")
        found = re.search(r"bereit auf http://127\.0\.0\.1:(\d+)/", text)
        if found:
            return proc, int(found.group(1)), log_path
        if proc.poll() is not None:
            fail("the board did not start:\n" + text)
        time.sleep(0.05)
    proc.kill()
    fail("the board did not report that it is ready")


def get(url):
    with urllib.request.urlopen(url, timeout=30) as r:
        return r.status, r.read().decode("utf-8")


def offer_text(page):
    return page.eval("document.getElementById('board-offer').hidden ? '' : "
                     "document.getElementById('board-text').textContent")


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    program, site = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    shots = journey.shots_argument()
    chromium = journey.find_chromium("board journey", fail)
    if not chromium:
        return
    journey.check_site(site, ("index.html", "page.js", "board.js", "marivo.js", "marivo.wasm"), fail)

    folder = tempfile.mkdtemp(prefix="vm-board-journey-")
    os.mkdir(os.path.join(folder, "profile"))
    board, port, log_path = start_board(program, site, folder)
    url = "http://127.0.0.1:%d/" % port
    # The same page on a plain static host, for the offer that must not show there.
    static, static_url = journey.serve_folder(site)
    browser = None
    try:
        browser = Browser(chromium, os.path.join(folder, "profile"))
        page = Page(browser)
        run_journey(page, url, shots)
        run_static_host(page, static_url)
        page.collect()
        if page.errors:
            fail("errors on the console:\n  " + "\n  ".join(page.errors[:10]))
    finally:
        if browser:
            browser.close()
        static.shutdown()
        board.terminate()
        board.wait(timeout=30)
    log = open(log_path, "rb").read().decode("utf-8", "replace")
    if "J\u00f6rg" in log or "name=" in log:
        fail("the board's log names the player")
    shutil.rmtree(folder, ignore_errors=True)
    print("board journey: passed")


def run_journey(page, url, shots):
    page.navigate(url)
    page.wait_for("window.Module && Module.vmFirstFrameMs > 0", 90, "the first frame")
    menu = page.wait_rest(15, "the main menu")
    page.key("Enter")
    play_to_game_over(page, shots)
    page.key("Enter")
    page.wait_rest(15, "the highscore page")
    for _ in range(20):
        page.key("Backspace", hold=0.03)
    for ch in "J\u00f6rg":
        page.type_character(ch)
    page.key("Enter")

    # Opt-in: the page asks, with the name just typed, and sends nothing before the answer.
    page.wait_for("document.getElementById('board-offer').hidden === false", 15, "the board's offer")
    asked = offer_text(page)
    if "J\u00f6rg" not in asked or page.eval("!document.getElementById('board-send').hidden") is not True:
        fail("the offer does not ask for the typed name: %r" % asked)
    _, before = get(url + "api/v1/scores")
    if json.loads(before)["scores"]:
        fail("a row is on the board before the player agreed")
    if shots:
        page.screenshot(os.path.join(shots, "board-offer.png"))
    page.key("Enter")  # the focused button: "In die Weltrangliste eintragen"
    page.wait_for("Module.boardAnswer && Module.boardAnswer.status", 30, "the board's answer")
    answer = page.eval("Module.boardAnswer")
    shown = offer_text(page)
    if answer["status"] != 201 or shown != "Platz 1 in der Weltrangliste.":
        fail("the board answered %r, the page shows %r" % (answer, shown))
    if shots:
        page.screenshot(os.path.join(shots, "board-answer.png"))
    print("board journey: the game entered as 'J\u00f6rg' is verified and stored: %r" % shown)
    page.key("Enter")  # OK
    page.wait_for("document.getElementById('board-offer').hidden === true", 5, "the box to close")
    page.key("Escape")
    page.wait_rest(10, "the main menu after the highscores")

    # On /weltrangliste, without script, with the link that plays it.
    status, listing = get(url + "weltrangliste")
    ident = answer["id"]
    link = "/?replay=/api/v1/scores/%d/recording" % ident
    if status != 200 or "J\u00f6rg" not in listing or link not in listing:
        fail("/weltrangliste lacks the new row or its link")
    page.b.send("Emulation.setScriptExecutionDisabled", {"value": True})
    page.navigate(url + "weltrangliste")
    page.wait_for("document.readyState === 'complete'", 10, "the ranking page")
    page.b.send("Emulation.setScriptExecutionDisabled", {"value": False})
    if shots:
        page.screenshot(os.path.join(shots, "weltrangliste.png"))
    href = page.eval("document.querySelector('a.watch').getAttribute('href')")
    if href != link:
        fail("the first row's Ansehen link is %r" % href)
    print("board journey: /weltrangliste lists it with %s" % href)

    # Ansehen: the game opens playing that recording, Game Over included, and comes back to
    # its main menu afterwards.
    page.navigate(url + href.lstrip("/"))
    page.wait_for("window.Module && Module.vmFirstFrameMs > 0", 90, "the replay's first frame")
    handed = page.eval("Module.boardReplay || null")
    if not handed or handed["name"] != "J\u00f6rg.vmrec":
        fail("the game was not handed the recording: %r" % handed)
    page.wait_for("Module.vmHanded.length === 0", 30, "the game to take the recording")
    time.sleep(2)
    for _ in range(3):
        page.key("ArrowRight")  # 8x
    seen_over = False
    end = time.time() + 120
    while time.time() < end and not seen_over:
        seen_over = banner(page.canvas()) == "over"
        time.sleep(0.05)
    if not seen_over:
        if shots:
            page.screenshot(os.path.join(shots, "replay-no-game-over.png"))
        fail("the replay never showed \"Game Over\"")
    if shots:
        page.screenshot(os.path.join(shots, "replay-over.png"))
    end = time.time() + 60
    while time.time() < end and page.canvas() != menu:
        time.sleep(0.2)
    if page.canvas() != menu:
        fail("the replay did not end in the main menu")
    print("board journey: Ansehen played the game to \"Game Over\" and came back to the menu")


def run_static_host(page, url):
    page.navigate(url)
    page.wait_for("window.Module && Module.vmFirstFrameMs > 0", 30, "the first frame on a static host")
    # What the game calls after a name entry, with a file that exists: no board, no offer.
    page.eval("Module.onHighscoreEntered(0, 'Test', '/marivo/marivo.snd'), true")
    time.sleep(2)
    if offer_text(page):
        fail("a static host offers the world highscore list")
    print("board journey: a plain static host offers nothing")


if __name__ == "__main__":
    main()
