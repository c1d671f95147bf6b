#!/usr/bin/env python3
"""What the page costs on a phone's screen: each site folder given is loaded in headless
Chromium as a phone (390 x 844 CSS pixels at device pixel ratio 3, with touch, upright and
turned), a game is started and played by keys, and over a few seconds of play the page's main
thread (script and all tasks) and the game's frames a second are measured. Several folders are
measured in turns, so that two builds meet the same machine load.

    bench/web_phone_cost.py SITE_FOLDER [SITE_FOLDER ...] [--rounds N] [--seconds S]

Prints one line per folder, orientation and round. A measurement, not a test: nothing fails."""

import functools
import os
import shutil
import socketserver
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import journey  # noqa: E402


def measure(chromium, url, width, height, seconds):
    profile = tempfile.mkdtemp(prefix="vm-phone-cost-")
    browser = journey.Browser(chromium, profile)
    try:
        page = journey.Page(browser)
        page.b.send("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                           "deviceScaleFactor": 3, "mobile": True})
        page.b.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        page.navigate(url)
        page.wait_for("window.Module && Module.vmFirstFrameMs > 0", 30, "the first frame")
        page.wait_rest(15, "the main menu")
        page.key("Enter")
        page.wait_for("Module._vm_web_frames_shown && Module._vm_web_frames_shown() > 50", 15,
                      "the game's frames")
        time.sleep(1.5)
        page.key("ArrowUp", hold=0.12)  # onto the start pad: the game runs, pads shrink
        time.sleep(1.5)
        page.b.send("Performance.enable")
        before, frames0, t0 = page.metrics(), page.eval("Module._vm_web_frames_shown()"), time.time()
        time.sleep(seconds)
        after, frames1, t1 = page.metrics(), page.eval("Module._vm_web_frames_shown()"), time.time()
        shown = page.eval("(() => { const v = document.getElementById('view');"
                          " return v && !v.hidden ? v.width + ' x ' + v.height + ' scaled by the program'"
                          " : 'canvas enlarged by the browser'; })()")
        elapsed = t1 - t0
        return (100 * (after["ScriptDuration"] - before["ScriptDuration"]) / elapsed,
                100 * (after["TaskDuration"] - before["TaskDuration"]) / elapsed,
                (frames1 - frames0) / elapsed, shown)
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    args = sys.argv[1:]
    rounds, seconds = 2, 4.0
    if "--rounds" in args:
        i = args.index("--rounds")
        rounds = int(args[i + 1])
        del args[i:i + 2]
    if "--seconds" in args:
        i = args.index("--seconds")
        seconds = float(args[i + 1])
        del args[i:i + 2]
    if not args:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        sys.exit("web_phone_cost: chromium is missing")
    servers = []
    for folder in args:
        handler = functools.partial(journey.QuietHandler, directory=os.path.abspath(folder))
        httpd = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        httpd.daemon_threads = True
        threading.Thread(target=httpd.serve_forever, daemon=True).start()
        servers.append((folder, httpd, "http://127.0.0.1:%d/" % httpd.server_address[1]))
    print("load average at the start: %.2f" % os.getloadavg()[0])
    try:
        for round_number in range(1, rounds + 1):
            for name, (width, height) in (("upright", (390, 844)), ("turned", (844, 390))):
                for folder, _, url in servers:
                    script, tasks, rate, shown = measure(chromium, url, width, height, seconds)
                    print("round %d, %s, %s: main thread script %.1f %%, tasks %.1f %%, %.1f game"
                          " frames a second (%s)" % (round_number, name, folder, script, tasks, rate, shown))
    finally:
        for _, httpd, _ in servers:
            httpd.shutdown()


if __name__ == "__main__":
    main()
