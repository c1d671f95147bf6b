#!/usr/bin/env python3
"""The browser journey on a phone: the page in headless Chromium with touch emulation, a phone
of 390 x 844 CSS pixels at device pixel ratio 3, upright and turned. Upright: the menus by tap
("Sound" to 0 on the sound page, the up key bound through the phone's keyboard and a capture
cancelled, back by the page's button), a game started by tap, a hop by the page's button and by a swipe, a life lost
without a vibration (the "Sound" volume is 0), the game left by the page's button and a name
with an umlaut typed into the text field, found on the highscores page. Turned: the picture
fills the height, the controls beside it; a game, a hop by button and by swipe, a life lost
with a vibration, a name entry left by a reload that keeps "Unbekannter Held". On the way the
picture is checked on the screen's device pixels: the program's scaled view at a scale that is
no whole multiple, equal blocks at a whole one; the full-screen button never over it.

    touch_journey.py SITE_FOLDER [--shots FOLDER]

Under CI=true a missing browser is a failure, never a skip."""

import base64
import json
import math
import os
import shutil
import struct
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import journey  # noqa: E402  (the browser, the page and the picture helpers)
from journey import W, H, fail, descrambled, differing_box  # noqa: E402

# The tasks the page is told (data-task on the body).
MENUS, NAME, CAPTURE, READY, PLAYING, DYING, PAUSED, OVER = range(8)
PHONE = (390, 844)
RATIO = 3

# Panels at rest in the middle of the picture: (left, top) of each page's panel.
MAIN_MENU, SETTINGS, SOUND, KEYS, HIGHSCORES = (220, 177), (220, 182), (185, 182), (210, 171), (140, 152)

# Spies the page's vibrations before any script of the page runs.
VIBRATION_SPY = """
    window.vmVibrated = [];
    Object.defineProperty(navigator, 'vibrate', {configurable: true,
        value: function (pattern) { window.vmVibrated.push(pattern); return true; }});
    window.vmLocked = [];
    if (window.ScreenOrientation) ScreenOrientation.prototype.lock = function (kind) {
        window.vmLocked.push(kind); return Promise.resolve(); };
"""


# ---- A small PNG reader for the screenshots (8-bit RGB or RGBA, not interlaced) ----

def read_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("the screenshot is no PNG")
    at, chunks, width = 8, [], 0
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                fail("a screenshot PNG this reader does not know (%d, %d)" % (depth, colour))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            chunks.append(body)
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


# ---- Touches ----

class Phone:
    def __init__(self, page):
        self.page = page
        self.b = page.b

    def rect(self, selector):
        r = self.page.eval("(() => { const e = document.querySelector(%s); if (!e || e.hidden) return null;"
                           " const r = e.getBoundingClientRect();"
                           " return [r.left, r.top, r.width, r.height]; })()" % json.dumps(selector))
        return r

    def touch(self, kind, points):
        self.b.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [
            {"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1} for x, y in points]})

    def tap(self, x, y, hold=0.08):
        self.touch("touchStart", [(x, y)])
        time.sleep(hold)
        self.touch("touchEnd", [])
        time.sleep(0.15)

    def picture_point(self, px, py):
        """A point of the 640 x 480 picture in CSS pixels of the page."""
        r = self.rect("#screen")
        return r[0] + (px + 0.5) * r[2] / W, r[1] + (py + 0.5) * r[3] / H

    def tap_picture(self, px, py):
        self.tap(*self.picture_point(px, py))

    def tap_entry(self, panel, y, x=None):
        """The menu entry whose text line starts at y in the panel at rest at `panel`."""
        self.tap_picture(panel[0] + x if x is not None else 320, panel[1] + y + 8)

    def tap_element(self, selector, hold=0.08):
        r = self.rect(selector)
        if not r:
            fail("%s is not on the page" % selector)
        self.tap(r[0] + r[2] / 2, r[1] + r[3] / 2, hold)

    def swipe(self, px, py, dx, dy):
        """A swipe over the picture from picture point (px, py) by (dx, dy) CSS pixels."""
        x, y = self.picture_point(px, py)
        self.touch("touchStart", [(x, y)])
        for step in range(1, 7):
            time.sleep(0.016)
            self.touch("touchMove", [(x + dx * step / 6, y + dy * step / 6)])
        time.sleep(0.06)
        self.touch("touchEnd", [])
        time.sleep(0.15)

    def task(self):
        return int(self.page.eval("Number(document.body.getAttribute('data-task') || -1)"))

    def wait_task(self, task, timeout, what):
        self.page.wait_for("document.body.getAttribute('data-task') === '%d'" % task, timeout, what)


# ---- The layout as a person sees it ----

def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def check_layout(phone, where, width, height, place):
    """The picture as large as the viewport allows, the controls and the button off it."""
    picture = phone.rect("#screen")
    button = phone.rect("#fullscreen")
    best = min(width, height * 4 / 3)
    if abs(picture[2] - best) > 1 or picture[0] < -0.01 or picture[1] < -0.01 or \
            picture[0] + picture[2] > width + 0.01 or picture[1] + picture[3] > height + 0.01:
        fail("%s: the picture is %s, not the largest in %d x %d" % (where, picture, width, height))
    if not button or overlap(button, picture):
        fail("%s: the full-screen button %s covers the picture %s" % (where, button, picture))
    got = phone.page.eval("document.body.getAttribute('data-place')")
    if got != place:
        fail("%s: the controls are placed %s, not %s" % (where, got, place))
    for selector in ("#touch-actions", "#touch-hint"):
        r = phone.rect(selector)
        if not r or overlap(r, picture) or overlap(r, button):
            fail("%s: %s at %s is over the picture or the button" % (where, selector, r))
    print("touch journey: %s: picture %.0f x %.0f CSS pixels at (%.0f, %.0f), controls %s" %
          (where, picture[2], picture[3], picture[0], picture[1], place))


def controls_shown(page):
    return page.eval("['touch-pad', 'touch-actions'].every(id =>"
                     " getComputedStyle(document.getElementById(id)).display !== 'none')")


def check_thumb_sizes(phone, where):
    for selector in ("#touch-up", "#touch-down", "#touch-left", "#touch-right", "#touch-first",
                     "#touch-second"):
        r = phone.rect(selector)
        if not r or r[2] < 48 or r[3] < 48:
            fail("%s: %s is %s, smaller than a thumb" % (where, selector, r))
    picture = phone.rect("#screen")
    for selector in ("#touch-pad", "#touch-actions"):
        if overlap(phone.rect(selector), picture):
            fail("%s: %s lies over the picture though the screen has room" % (where, selector))


# ---- The picture on the device pixels ----

def sampling(source, target):
    """Per output pixel: the two picture pixels it covers and the share of the second (0..1),
    each picture pixel a solid block and only the output pixel where two meet blended."""
    out = []
    for d in range(target):
        begin, end = d * source / target, (d + 1) * source / target
        s0 = int(begin)
        edge = s0 + 1
        if end > edge and s0 + 1 < source:
            out.append((s0, s0 + 1, (end - edge) / (end - begin)))
        else:
            out.append((s0, s0, 0.0))
    return out


def check_crisp(phone, where, picture_box, clip):
    """The screen's device pixels of a part of the picture (picture pixels `clip`: x0, y0, x1,
    y1) against the picture scaled as the desktop scales it. Returns the largest difference."""
    page = phone.page
    canvas = page.canvas()
    ratio = page.eval("devicePixelRatio")
    box = phone.rect("#view") or phone.rect("#screen")
    device_w, device_h = round(box[2] * ratio), round(box[3] * ratio)
    if abs(box[0] - picture_box[0]) > 0.01 or abs(box[1] - picture_box[1]) > 0.01:
        fail("%s: the shown picture %s is not where the picture's box %s is" % (where, box, picture_box))
    across, down = sampling(W, device_w), sampling(H, device_h)
    x0, y0, x1, y1 = clip
    # The device pixels the clip covers, whole.
    dx0 = next(d for d, s in enumerate(across) if s[0] >= x0)
    dy0 = next(d for d, s in enumerate(down) if s[0] >= y0)
    dx1 = max(d for d, s in enumerate(across) if s[1] < x1) + 1
    dy1 = max(d for d, s in enumerate(down) if s[1] < y1) + 1
    # A clip of whole CSS pixels around the part, cut here: Chromium rounds a clip of
    # fractional CSS pixels its own way (two rows short on a fresh system).
    ox, oy = box[0] * ratio + dx0, box[1] * ratio + dy0
    cx0, cy0 = math.floor(ox / ratio), math.floor(oy / ratio)
    cx1 = math.ceil((box[0] * ratio + dx1) / ratio)
    cy1 = math.ceil((box[1] * ratio + dy1) / ratio)
    shot = page.b.send("Page.captureScreenshot", {"format": "png", "clip": {
        "x": cx0, "y": cy0, "width": cx1 - cx0, "height": cy1 - cy0, "scale": 1}})
    full = read_png(base64.b64decode(shot["data"]))
    want_w, want_h = round((cx1 - cx0) * ratio), round((cy1 - cy0) * ratio)
    if len(full) != want_h or len(full[0]) != want_w:
        fail("%s: the screenshot has %d x %d pixels, not the %d x %d device pixels asked for"
             % (where, len(full[0]), len(full), want_w, want_h))
    sx, sy = round(ox - cx0 * ratio), round(oy - cy0 * ratio)
    rows = [row[sx:sx + dx1 - dx0] for row in full[sy:sy + dy1 - dy0]]

    def pixel(x, y):
        i = 4 * (y * W + x)
        return canvas[i:i + 3]

    worst, nearest_worst = 0, 0
    for j, row in enumerate(rows):
        ya, yb, wy = down[dy0 + j]
        for i, seen in enumerate(row):
            xa, xb, wx = across[dx0 + i]
            a, b, c, d = pixel(xa, ya), pixel(xb, ya), pixel(xa, yb), pixel(xb, yb)
            for k in range(3):
                top = a[k] * (1 - wx) + b[k] * wx
                bottom = c[k] * (1 - wx) + d[k] * wx
                expected = top * (1 - wy) + bottom * wy
                worst = max(worst, abs(seen[k] - expected))
            # What a nearest-neighbour enlargement would have shown.
            near = pixel(min(W - 1, int((dx0 + i + 0.5) * W / device_w)),
                         min(H - 1, int((dy0 + j + 0.5) * H / device_h)))
            nearest_worst = max(nearest_worst, max(abs(seen[k] - near[k]) for k in range(3)))
    whole = device_w % W == 0 and device_h % H == 0
    if worst > 3:
        fail("%s: the picture on the screen differs from the picture scaled block by block by up"
             " to %d (%d x %d device pixels)" % (where, worst, device_w, device_h))
    if not whole and nearest_worst <= 3:
        fail("%s: at %d x %d device pixels no seam is blended: is the picture stretched by the"
             " browser?" % (where, device_w, device_h))
    print("touch journey: %s: %d x %d device pixels (%s), within %d of the picture scaled block by"
          " block on the screen" % (where, device_w, device_h,
                                    "%dx" % (device_w // W) if whole else "%.3fx" % (device_w / W),
                                    worst))


# ---- Playing ----

def field_figure(page):
    return journey.figure_at_rest(page)


SWIPES = {"up": (0, -60), "right": (60, 0), "down": (0, 60), "left": (-60, 0)}


def moved_as(direction, dx, dy):
    return {"up": dy < -20, "down": dy > 20, "left": dx < -20, "right": dx > 20}[direction] and \
        min(abs(dx), abs(dy)) < 20


def playing(phone):
    """Back into play after a lost life (the level waits for a direction) or a pause."""
    task = phone.task()
    if task == DYING:
        phone.page.wait_for("document.body.getAttribute('data-task') !== '%d'" % DYING, 30,
                            "the end of a lost life")
        task = phone.task()
    if task == PAUSED:
        phone.tap_element("#touch-first")  # "Weiter"
    elif task == READY:
        time.sleep(1.0)
        phone.tap_element("#touch-up", hold=0.12)
    elif task == OVER:
        fail("\"Game Over\" while the journey still wanted to play")
    phone.wait_task(PLAYING, 10, "the game to go on")
    time.sleep(0.8)


# The first level's field: 8 x 5 cells of 80 x 84 pixels from (0, 2); the figure's colours
# lie about 35 pixels above the middle of the cell it sits in.
CELL_W, CELL_H, FIELD_TOP, COLUMNS, ROWS = 80, 84, 2, 8, 5
STEPS = {"up": (0, -1), "right": (1, 0), "down": (0, 1), "left": (-1, 0)}


def figure_middle(picture):
    """The middle of the figure's colours by their median, which the reeds at the field's edges
    (of a like colour) do not pull aside as they pull the mean; None without a figure."""
    xs, ys = [], []
    for y in range(0, journey.FIELD_BOTTOM, 2):
        for x in range(0, W, 2):
            r, g, b = journey.rgb(picture, x, y)
            if g > r + 15 and r > b + 30 and g > 110:
                xs.append(x)
                ys.append(y)
    if len(xs) < 80:
        return None
    xs.sort()
    ys.sort()
    return xs[len(xs) // 2], ys[len(ys) // 2]


def cell_of(middle):
    return int(middle[0] // CELL_W), int((middle[1] + 35 - FIELD_TOP) // CELL_H)


def landing(picture, direction):
    """How good a landing the cell in `direction` of the figure offers: the pad's share of the
    cell, 0 for a cell off the field or one with an item on it (a skull, a teleport: the hop
    would not show)."""
    middle = figure_middle(picture)
    if not middle:
        return 0
    c, r = cell_of(middle)
    c, r = c + STEPS[direction][0], r + STEPS[direction][1]
    if not (0 <= c < COLUMNS and 0 <= r < ROWS):
        return 0
    pad = bright = seen = 0
    x0, y0 = c * CELL_W, FIELD_TOP + r * CELL_H
    # The figure's head reaches into the lower half of the cell above it: only the upper half
    # of that one is looked at.
    y1 = y0 + (CELL_H // 2 - 2 if direction == "up" else CELL_H - 4)
    for y in range(y0 + 4, y1, 2):
        for x in range(x0 + 4, x0 + CELL_W - 4, 2):
            red, green, blue = journey.rgb(picture, x, y)
            seen += 1
            if green > red + 40 and green > blue + 30 and abs(red - blue) < 40:
                pad += 1
            elif abs(x - x0 - CELL_W // 2) < 14 and (min(red, green, blue) > 200 or red > green + 60):
                bright += 1  # an item's token in the middle of the pad
    return 0 if bright > 6 else pad / seen


def hop(phone, how, directions):
    """A hop of the figure by `how` ("button" or "swipe") in one of `directions`, onto the
    largest pad among them once one is large enough (a small one sinks before long, an item
    would carry the figure off); a try that an item, a sinking pad or an edge spoils is made
    again from where the figure is then. Returns the direction."""
    page = phone.page
    tries = []
    end = time.time() + 60
    while time.time() < end and len(tries) < 5:
        playing(phone)
        picture = page.canvas()
        landings = {d: landing(picture, d) for d in directions}
        direction = max(directions, key=lambda d: landings[d])
        if landings[direction] < 0.4:
            time.sleep(0.2)  # the pads come up again: wait for a good one
            continue
        start = journey.figure_centre(picture)
        if not start:
            continue
        if how == "button":
            phone.tap_element("#touch-" + direction, hold=0.12)
        else:
            middle = figure_middle(picture)
            phone.swipe(middle[0], middle[1], *SWIPES[direction])
        until = time.time() + 2.5
        outcome = "no move"
        while time.time() < until:
            if phone.task() != PLAYING:
                outcome = "task %d" % phone.task()
                break
            now = journey.figure_centre(page.canvas())
            if now and (abs(now[0] - start[0]) > 20 or abs(now[1] - start[1]) > 20):
                time.sleep(0.4)
                now = journey.figure_centre(page.canvas())
                if phone.task() == PLAYING and now and moved_as(direction, now[0] - start[0], now[1] - start[1]):
                    return direction
                outcome = "task %d, to %s" % (phone.task(), now and "(%.0f, %.0f)" % now[:2])
                break
            time.sleep(0.05)
        tries.append("%s from (%.0f, %.0f): %s" % (direction, start[0], start[1], outcome))
    fail("the figure did not hop by %s (%s)" % (how, "; ".join(tries) or "no pad to land on"))


def lose_a_life(phone, shots, name):
    """Sits on a pad until it sinks; returns once a life is lost (the task was Dying)."""
    page = phone.page
    lost = page.eval("Module.vmLivesLost || 0")
    end = time.time() + 150
    nudged = time.time()
    while time.time() < end:
        if page.eval("Module.vmLivesLost || 0") > lost:
            if shots:
                page.screenshot(os.path.join(shots, name))
            break
        task = phone.task()
        if task == PAUSED:
            phone.tap_element("#touch-first")
        elif task == READY or time.time() - nudged > 30:
            # A pad slow to sink: on to the next one, by button.
            phone.tap_element("#touch-up", hold=0.12)
            nudged = time.time()
        time.sleep(0.2)
    else:
        fail("no life lost within 150 s (task %d)" % phone.task())
    page.wait_for("['%d', '%d'].includes(document.body.getAttribute('data-task'))" % (READY, OVER),
                  30, "the level again (or \"Game Over\") after the lost life")


def start_game(phone):
    phone.tap_entry(MAIN_MENU, 10)  # "Spiel starten"
    phone.wait_task(READY, 20, "the game after a tap on \"Spiel starten\"")
    # The first direction brings the figure onto its start pad.
    time.sleep(1.5)
    phone.tap_element("#touch-up", hold=0.12)
    phone.wait_task(PLAYING, 10, "the game to begin")
    time.sleep(1.0)


def stored_record(page, stored_before):
    page.wait_for("(Module.vmSettingsStored || 0) > %d" % stored_before, 15, "the settings to be stored")
    return descrambled(bytes(page.eval("Array.from(Module.FS.readFile('/settings/marivo.ini'))")))


def type_name(phone, text):
    """Types `text` as a phone keyboard does: into the focused text field, no key events."""
    page = phone.page
    page.wait_for("document.activeElement && document.activeElement.id === 'touch-name'", 10,
                  "the text field to take the focus for the name")
    for ch in text:
        page.b.send("Input.insertText", {"text": ch})
        time.sleep(0.2)


# ---- The journeys ----

def open_phone(browser, url, width, height, orientation):
    page = journey.Page(browser)
    page.b.send("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": RATIO, "mobile": True,
        "screenOrientation": {"type": orientation, "angle": 0 if "portrait" in orientation else 90}})
    page.b.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    page.b.send("Page.addScriptToEvaluateOnNewDocument", {"source": VIBRATION_SPY})
    page.navigate(url)
    page.wait_for("window.Module && Module.vmFirstFrameMs > 0", 30, "the first frame")
    return Phone(page)


def upright(browser, url, shots):
    phone = open_phone(browser, url, PHONE[0], PHONE[1], "portraitPrimary")
    page = phone.page
    menu = page.wait_rest(15, "the main menu")
    if shots:
        page.screenshot(os.path.join(shots, "touch-portrait-menu.png"))
    check_layout(phone, "upright", PHONE[0], PHONE[1], "below")
    hint = page.eval("document.getElementById('touch-hint').textContent")
    if "Quer halten" not in hint or "Zur\u00fcck" not in hint:
        fail("upright: the hint says %r" % hint)
    check_crisp(phone, "upright", phone.rect("#screen"), (180, 20, 460, 140))

    # "Vollbild" by tap: full screen, turned to landscape where the browser lets the page.
    phone.tap_element("#fullscreen")
    page.wait_for("!!document.fullscreenElement", 5, "full screen after a tap on \"Vollbild\"")
    page.wait_for("window.vmLocked.includes('landscape')", 5, "the landscape lock in full screen")
    page.eval("document.exitFullscreen().then(() => true)")
    page.wait_for("!document.fullscreenElement", 5, "the page again after full screen")
    print("touch journey: upright: \"Vollbild\" by tap, with the screen locked to landscape")

    # Einstellungen -> Sound und Musik: a tap on "Sound" takes it from 10 round to 0.
    stored = page.eval("Module.vmSettingsStored || 0")
    phone.tap_entry(MAIN_MENU, 46)
    settings = page.wait_rest(10, "the settings page after a tap")
    if not differing_box(menu, settings)[1]:
        fail("a tap on \"Einstellungen\" did not open the settings")
    phone.tap_entry(SETTINGS, 68)
    before = page.wait_rest(10, "the sound page after a tap")
    phone.tap_entry(SOUND, 68)
    after = page.wait_rest(10, "the sound page after a tap on \"Sound\"")
    if not differing_box(before, after)[1]:
        fail("a tap on \"Sound\" changed nothing")
    if shots:
        page.screenshot(os.path.join(shots, "touch-portrait-sound.png"))
    record = stored_record(page, stored)
    if record[8] != 0:
        fail("the \"Sound\" volume is %d after a tap, not 0" % record[8])
    print("touch journey: upright: the menus by tap, \"Sound\" 10 -> 0 by a tap on its row")
    # The page's "Zurück" stands for Escape: back to the settings.
    phone.tap_element("#touch-second")
    again = page.wait_rest(10, "the settings page after the page's back button")
    if differing_box(settings, again)[1]:
        fail("the page's back button did not lead back to the settings page")

    # Tastaturbelegung: a tap on the up key's name waits for a key; the phone's keyboard types
    # "w", which becomes the up key; the capture goes on to the down key, and the page's
    # "Abbrechen" stands for Escape there: the down key stays as it was.
    phone.tap_entry(SETTINGS, 50)
    page.wait_rest(10, "the key binding page")
    stored = page.eval("Module.vmSettingsStored || 0")
    phone.tap_entry(KEYS, 70, x=95)
    phone.wait_task(CAPTURE, 10, "the key capture after a tap on the up key")
    if shots:
        page.screenshot(os.path.join(shots, "touch-portrait-capture.png"))
    type_name(phone, "w")
    time.sleep(0.5)
    if phone.task() != CAPTURE:
        fail("the capture did not go on to the down key")
    phone.tap_element("#touch-second")  # "Abbrechen"
    phone.wait_task(MENUS, 10, "the end of the capture")
    record = stored_record(page, stored)
    if (record[21], record[22]) != (ord("W"), 40):
        fail("the up and down keys are %d and %d after \"w\" and \"Abbrechen\"" % (record[21], record[22]))
    print("touch journey: upright: the up key bound to W through the phone's keyboard, the down key's"
          " capture cancelled by the page's button")
    phone.tap_entry(KEYS, 112)  # "Zurück"
    page.wait_rest(10, "the settings page")
    phone.tap_entry(SETTINGS, 90)  # "Zurück"
    page.wait_rest(10, "the main menu")

    # A game by tap; a hop by the page's button and one by a swipe.
    start_game(phone)
    check_thumb_sizes(phone, "upright")
    # A button held down is a key held down: pressed, pressed again and again, let go. (Left
    # on the start pad goes nowhere: the field's edge.)
    page.eval("(() => { const press = Module._vm_web_touch_button; Module.vmTouchCalls = [];"
              " Module._vm_web_touch_button = (b, s) => { Module.vmTouchCalls.push([b, s]);"
              " return press(b, s); }; return true; })()")
    phone.tap_element("#touch-left", hold=1.2)
    calls = page.eval("Module.vmTouchCalls")
    if len(calls) < 5 or calls[0] != [2, 1] or calls[-1] != [2, 0] or \
            any(c != [2, 2] for c in calls[1:-1]):
        fail("a held left button gave %s, not a press, repeats and a release" % calls)
    print("touch journey: upright: a button held 1.2 s: a press, %d repeats, a release" % (len(calls) - 2))
    if shots:
        page.screenshot(os.path.join(shots, "touch-portrait-game.png"))
    hop(phone, "button", ("up",))  # bound to W now: the button follows the binding
    by_swipe = hop(phone, "swipe", ("right", "up", "left", "down"))
    print("touch journey: upright: a hop by the page's up button (bound to W) and one by a swipe"
          " (%s)" % by_swipe)
    # The page's pause button pauses; a tap on the picture goes on.
    playing(phone)
    phone.tap_element("#touch-first")
    phone.wait_task(PAUSED, 10, "the pause after the page's pause button")
    if shots:
        page.screenshot(os.path.join(shots, "touch-portrait-pause.png"))
    phone.tap_picture(320, 200)
    phone.wait_task(PLAYING, 10, "the game again after a tap on the paused picture")
    print("touch journey: upright: paused by the page's button, on again by a tap on the picture")
    lose_a_life(phone, shots, "touch-portrait-dying.png")
    lost = page.eval("Module.vmLivesLost")
    if page.eval("window.vmVibrated.length"):
        fail("a lost life vibrated though the \"Sound\" volume is 0")
    print("touch journey: upright: lives lost: %d, no vibration with \"Sound\" at 0" % lost)

    # Back by the page's button leaves the game; its points make a highscore, named through
    # the text field with an umlaut.
    phone.tap_element("#touch-second")
    phone.wait_task(NAME, 30, "the name entry after the game")
    time.sleep(2.5)  # the panel in place; its cursor blinks, so the page never rests
    entry = page.canvas()
    if shots:
        page.screenshot(os.path.join(shots, "touch-portrait-name.png"))
    stored = page.eval("Module.vmSettingsStored || 0")
    type_name(phone, "J\u00f6rg")
    page.b.send("Input.insertText", {"text": "\u00df"})  # refused by the game: gone again
    time.sleep(0.5)
    shown = page.eval("document.getElementById('touch-name').value")
    if shown != "J\u00f6rg":
        fail("the text field shows %r, not the name the game took" % shown)
    phone.tap_element("#touch-second")  # "Fertig"
    phone.wait_task(MENUS, 10, "the end of the name entry")
    entered = page.wait_rest(10, "the highscores after the entry")
    if shots:
        page.screenshot(os.path.join(shots, "touch-portrait-highscores.png"))
    if not differing_box(entry, entered)[1]:
        fail("the highscores page did not change with the name")
    record = stored_record(page, stored)
    if b"\x04J\xf6rg" not in record:
        fail("the name typed into the field is not in the stored settings")
    phone.tap_entry(HIGHSCORES, 150)  # "Weiter"
    page.wait_rest(10, "the main menu after the highscores")
    phone.tap_entry(MAIN_MENU, 28)  # "Highscores"
    shown_again = page.wait_rest(10, "the highscores page from the main menu")
    where, count = differing_box(entered, shown_again)
    if count:
        fail("the highscores page from the main menu differs from the one after the entry (%s)" % (where,))
    print("touch journey: upright: the name 'J\u00f6rg' typed into the text field, on the highscores page")
    phone.tap_element("#touch-second")
    page.wait_rest(10, "the main menu")
    page.collect()
    return page


def turned(browser, url, shots):
    width, height = PHONE[1], PHONE[0]
    phone = open_phone(browser, url, width, height, "landscapePrimary")
    page = phone.page
    page.wait_rest(15, "the main menu")
    if shots:
        page.screenshot(os.path.join(shots, "touch-landscape-menu.png"))
    check_layout(phone, "turned", width, height, "beside")
    if "Quer halten" in page.eval("document.getElementById('touch-hint').textContent"):
        fail("turned: the hint still asks to turn the phone")
    check_crisp(phone, "turned", phone.rect("#screen"), (180, 20, 460, 140))

    start_game(phone)
    check_thumb_sizes(phone, "turned")
    if shots:
        page.screenshot(os.path.join(shots, "touch-landscape-game.png"))
    by_button = hop(phone, "button", ("right", "up", "left", "down"))
    by_swipe = hop(phone, "swipe", ("up", "left", "right", "down"))
    print("touch journey: turned: a hop by the page's button (%s) and one by a swipe (%s)"
          % (by_button, by_swipe))
    # A key puts the controls away; the next touch brings them back.
    playing(phone)
    page.key("p")
    phone.wait_task(PAUSED, 10, "the pause after the P key")
    if controls_shown(page):
        fail("the touch controls stay after a key was used")
    phone.tap_picture(320, 200)
    phone.wait_task(PLAYING, 10, "the game again after a tap on the paused picture")
    if not controls_shown(page):
        fail("the touch controls did not come back with the next touch")
    print("touch journey: turned: the controls step aside for a key and come back with a touch")
    lose_a_life(phone, shots, "touch-landscape-dying.png")
    vibrated, lost = page.eval("window.vmVibrated"), page.eval("Module.vmLivesLost")
    if len(vibrated) != lost:
        fail("%d lives lost gave the vibrations %s, not one each" % (lost, vibrated))
    print("touch journey: turned: lives lost: %d, a vibration for each (%s ms)" % (lost, vibrated[0]))

    # A name entry cut short by a reload keeps the row as "Unbekannter Held".
    stored = page.eval("Module.vmSettingsStored || 0")
    phone.tap_element("#touch-second")
    phone.wait_task(NAME, 30, "the name entry after the game")
    time.sleep(2.5)
    if shots:
        page.screenshot(os.path.join(shots, "touch-landscape-name.png"))
    # The settings are kept every second while the page is open: the entry's row is among them.
    page.wait_for("(Module.vmSettingsStored || 0) > %d" % stored, 10, "the settings stored during the entry")
    page.reload()
    page.wait_for("window.Module && Module.vmFirstFrameMs > 0", 30, "the first frame after the reload")
    page.wait_rest(15, "the main menu after the reload")
    record = bytes(page.eval("Array.from(Module.FS.readFile('/settings/marivo.ini'))"))
    name = descrambled(record)[74:74 + 21]
    if name[1:1 + name[0]] != b"Unbekannter Held":
        fail("a reload during the name entry stored the name %r" % name[1:1 + name[0]])
    print("touch journey: turned: a reload during the name entry kept \"Unbekannter Held\" (%d stores before)"
          % stored)
    page.collect()
    return page


def whole_multiple(browser, url):
    """A window of 640 x 480 CSS pixels at ratio 2: the picture at 2x, block for block."""
    page = journey.Page(browser)
    page.b.send("Emulation.setDeviceMetricsOverride", {"width": 640, "height": 520,
                                                       "deviceScaleFactor": 2, "mobile": False})
    page.navigate(url)
    page.wait_for("window.Module && Module.vmFirstFrameMs > 0", 30, "the first frame")
    page.wait_rest(15, "the main menu")
    phone = Phone(page)
    if page.eval("!!document.getElementById('view') && !document.getElementById('view').hidden"):
        fail("a whole multiple went through the scaled view")
    check_crisp(phone, "window at ratio 2", phone.rect("#screen"), (180, 20, 300, 80))
    page.collect()
    return page


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    site = os.path.abspath(sys.argv[1])
    shots = journey.shots_argument()
    chromium = journey.find_chromium("touch journey")
    if not chromium:
        return
    journey.check_site(site, ("index.html", "page.js", "touch.js", "touch.css", "marivo.js", "marivo.wasm"))

    httpd, url = journey.serve_folder(site)
    errors = []
    try:
        # Each phone starts with a browser of its own: settings and highscores of its own.
        for run in (upright, turned, lambda b, u, s: whole_multiple(b, u)):
            profile = tempfile.mkdtemp(prefix="vm-touch-journey-")
            browser = journey.Browser(chromium, profile)
            try:
                page = run(browser, url, shots)
                errors += page.errors
            finally:
                browser.close()
                shutil.rmtree(profile, ignore_errors=True)
    finally:
        httpd.shutdown()
    if errors:
        fail("errors on the console:\n  " + "\n  ".join(errors[:10]))
    print("touch journey: passed")


if __name__ == "__main__":
    main()
