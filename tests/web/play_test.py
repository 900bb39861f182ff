#!/usr/bin/python3
"""The web play test: the browser build in headless Chromium as a phone (844 x 390, touch), played by touches.

From a fresh profile it accepts the privacy notice, goes through the menu into city level 0 and drives it to
its end, every input a touch event on the page (a pedal finger and a steering finger held at once); the route
autopilot in the page only advises, as in the desktop play test. Then it reloads the page and checks that the
level is unlocked and the cash kept. It saves the menu, driving and pause pictures (BMP, with their layout
reports, for the screenshot checks) and prints the figures: the compressed download, the time from navigation
to the first menu frame, and the frame rate in a city level at 1280 x 720.

Usage: play_test.py --site DIR --out DIR [--fps-runs N] [--load-runs N]
Exit code 0 when it passed, 1 when it failed, 77 when no browser is installed (skipped).
"""
import argparse
import gzip
import json
import os
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
CHROMEDRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
PHONE = (844, 390)
CLICK_PAUSE = 0.5  # seconds a person takes to read a panel before pressing on
STUCK = 90.0       # seconds with nothing to press or drive before the test gives up


def log(*a):
    print("web play test:", *a, flush=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def png_to_bmp(png, path):
    """Chromium's screenshot (8-bit RGB or RGBA PNG) as the 24-bit BMP file the screenshot checks read."""
    pos, chunks, head = 8, b"", None
    while pos < len(png):
        n, kind = struct.unpack(">I4s", png[pos:pos + 8])
        body = png[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks += body
        pos += 12 + n
    w, h, depth, colour = head[0], head[1], head[2], head[3]
    if depth != 8 or colour not in (2, 6):
        raise ValueError("unexpected PNG format")
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(chunks)
    stride = w * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(h):
        f = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    pad = (4 - (w * 3) % 4) % 4
    out = bytearray()
    for line in reversed(rows):
        for x in range(w):
            r, g, b = line[x * bpp:x * bpp + 3]
            out += bytes((b, g, r))
        out += b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(out), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(out), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + out)


class Page:
    def __init__(self, url, profile, size, phone):
        from selenium import webdriver
        from selenium.webdriver.chrome.options import Options
        from selenium.webdriver.chrome.service import Service
        o = Options()
        o.binary_location = CHROMIUM
        for a in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--use-angle=swiftshader",
                  "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--autoplay-policy=no-user-gesture-required",
                  "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                  "--disable-backgrounding-occluded-windows", "--no-first-run", "--user-data-dir=" + profile):
            o.add_argument(a)
        if phone:
            o.add_experimental_option("mobileEmulation", {
                "deviceMetrics": {"width": size[0], "height": size[1], "pixelRatio": 1.0, "touch": True},
                "userAgent": "Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) "
                             "Chrome/120.0 Mobile Safari/537.36"})
        else:
            o.add_argument("--window-size=%d,%d" % size)
        o.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.d = webdriver.Chrome(service=Service(CHROMEDRIVER), options=o)
        if not phone:
            self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                   {"width": size[0], "height": size[1], "deviceScaleFactor": 1, "mobile": False})
        self.url = url
        self.fingers = {}  # id -> (x, y): the touch points down now
        self.fingers_roles = {}  # id -> the driving control it holds
        # Touches on a page the size of a desktop window too.
        self.d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def open(self):
        self.d.get(self.url)

    def reload(self):
        self.fingers = {}
        self.fingers_roles = {}
        self.d.refresh()

    def probe(self):
        # Nothing until the program runs its frames (the exports exist, unusable, before the module is ready).
        return self.d.execute_script(
            "try { return (window.Module && Module._busgame_web_frames() > 0) ? "
            "Module.UTF8ToString(Module._busgame_web_probe()) : null; } catch (e) { return null; }")

    def state(self):
        text = self.probe()
        return json.loads(text) if text else None

    def js(self, script):
        return self.d.execute_script(script)

    def _touch(self, kind):
        pts = [{"x": x, "y": y, "id": i, "radiusX": 6, "radiusY": 6, "force": 1} for i, (x, y) in self.fingers.items()]
        self.d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": pts})

    def down(self, finger, x, y):
        if finger in self.fingers:
            return
        self.fingers[finger] = (x, y)
        self._touch("touchStart")

    def up(self, finger):
        if finger not in self.fingers:
            return
        del self.fingers[finger]
        self._touch("touchEnd")

    def release_all(self):
        for f in list(self.fingers):
            self.up(f)
        self.fingers_roles = {}

    def tap(self, x, y):
        self.release_all()
        self.down(0, x, y)
        time.sleep(0.08)
        self.up(0)

    def screenshot(self, path_png):
        self.d.save_screenshot(path_png)

    def console(self):
        try:
            return [e["message"] for e in self.d.get_log("browser")]
        except Exception:
            return []

    def close(self):
        self.d.quit()


def centre(rect):
    return ((rect[0] + rect[2]) / 2.0, (rect[1] + rect[3]) / 2.0)


def find(items, tail):
    for it in items:
        if it["path"].endswith(tail):
            return it
    return None


def save_picture(page, st, out, name):
    png = os.path.join(out, name + ".png")
    page.screenshot(png)
    with open(png, "rb") as f:
        png_to_bmp(f.read(), os.path.join(out, name + ".bmp"))
    with open(os.path.join(out, name + ".txt"), "w") as f:
        f.write(st["layout"])
    log("picture", name, "saved")


def wait_for(page, what, timeout, check):
    end = time.time() + timeout
    while time.time() < end:
        st = page.state()
        if st and check(st):
            return st
        time.sleep(0.1)
    raise RuntimeError("timed out waiting for " + what)


def play_city_level(page, out, until_driving=False):
    """Menu to the end of city level 0, by touches: the probe's state at the end (or once the bus is under way,
    with `until_driving`). Pictures go to `out` (none when it is None)."""
    order = ["PrivacyPanel/Accept", "ProfileSetup/PlayerProfile/Done", "StatementPanel/Ok",
             "startEnginePanel/Start", "CityGrid/Level1", "ModePanel/CityMode", "BusSelectionPanel/Select",
             "MainMenuPanel/Play"]
    menu_shot = driving_shot = paused = False
    pause_stage = 0
    ad_since = None
    idle_since = time.time()
    drive_start = None
    both_at_once = False
    steer_debt = throttle_debt = 0.0
    last = 0.0
    end = time.time() + 900
    while time.time() < end:
        st = page.state()
        if not st:
            time.sleep(0.1)
            continue
        buttons, holds = st["buttons"], st["holds"]
        now = time.time()
        if st["ad"]:
            page.release_all()
            idle_since = now
            ad_since = ad_since or now
            if now - ad_since > 1.0:
                log("closes the ad")
                page.tap(*centre(st["adClose"]))
                ad_since = None
                time.sleep(CLICK_PAUSE)
            else:
                time.sleep(0.1)
            continue
        ad_since = None
        if find(buttons, "FailPanel/Restart"):
            raise RuntimeError("the level failed in " + st["scene"])
        if find(buttons, "CompletePanel/Home"):
            page.release_all()
            log("city level 0 completed; cash", st["cash"], "city level", st["cityLevel"])
            if not both_at_once:
                raise RuntimeError("never held a pedal and an arrow at once")
            return st
        b = find(buttons, "StatementPanel/Ok")
        if b:
            page.tap(*centre(b["rect"]))
            time.sleep(CLICK_PAUSE)
            continue
        if pause_stage == 1:
            if find(buttons, "PausePanel/Resume"):
                time.sleep(1.0)
                st = page.state()
                if st["ad"]:
                    continue
                if st["timeScale"] != 0:
                    raise RuntimeError("the game ran on behind the pause panel")
                save_picture(page, st, out, "pause")
                log("the browser's back button closes the pause panel")
                page.js("history.back();")
                pause_stage = 2
                time.sleep(CLICK_PAUSE)
            elif now - paused > 10:
                raise RuntimeError("the back button opened no pause panel")
            continue
        if not st["driving"]:
            page.release_all()
            for tail in order:
                b = find(buttons, tail)
                if not b:
                    continue
                if tail == "MainMenuPanel/Play" and not menu_shot and out:
                    menu_shot = True
                    time.sleep(0.5)
                    save_picture(page, page.state(), out, "menu")
                log("taps", b["path"])
                page.tap(*centre(b["rect"]))
                idle_since = now
                time.sleep(CLICK_PAUSE)
                break
            else:
                if now - idle_since > STUCK:
                    raise RuntimeError("nothing to press in %s; buttons: %s" %
                                       (st["scene"], " ".join(x["path"] for x in buttons)))
                time.sleep(0.1)
            continue
        # Driving: the autopilot's advice as two fingers, one on a pedal and one on an arrow.
        a = st["advice"]
        idle_since = now
        drive_start = drive_start or now
        if until_driving and a["speed"] > 3:
            return st
        if a["startEngine"]:
            b = find(buttons, "RigCanvas/StartEngine")
            if b:
                log("taps", b["path"])
                page.tap(*centre(b["rect"]))
                time.sleep(CLICK_PAUSE)
                continue
        roles = {h.get("role"): h for h in holds if h.get("role")}
        dt = min(now - last, 0.2) if last else 0.05
        last = now
        stopping = a["brake"] > 0 and abs(a["speed"]) < 0.3
        throttle_debt += a["throttle"]
        pedal = None
        if throttle_debt >= 0.5:
            throttle_debt -= 1.0
            pedal = "throttle"
        elif a["brake"] > 0.3 and not stopping:
            pedal = "brake"
        steer = a["steer"]
        steer_debt += abs(steer)
        arrow = None
        if steer_debt >= 0.5:
            steer_debt -= 1.0
            arrow = "right" if steer > 0 else "left"
        for finger, want, choices in ((1, pedal, ("throttle", "brake")), (2, arrow, ("left", "right"))):
            have = page.fingers_roles.get(finger)
            if have != want:
                if have:
                    page.up(finger)
                    page.fingers_roles.pop(finger, None)
                if want and want in roles:
                    x, y = centre(roles[want]["rect"])
                    page.down(finger, x, y)
                    page.fingers_roles[finger] = want
        if now - getattr(page, "said", 0) > 5:
            page.said = now
            log("driving: speed %.1f, advice throttle %.2f brake %.2f steer %.2f, autopilot %s, held %s, controls %s"
                % (a["speed"], a["throttle"], a["brake"], a["steer"], a["state"], ",".join(st["pressed"]) or "none",
                   ",".join(sorted(roles)) or "none"))
        if {"throttle", "left"} <= set(st["pressed"]) or {"throttle", "right"} <= set(st["pressed"]):
            both_at_once = True
        if not out:
            pass
        elif not driving_shot and now - drive_start > 8 and a["speed"] > 5 and a["state"] == "Driving":
            driving_shot = True
            save_picture(page, st, out, "driving")
        elif driving_shot and pause_stage == 0 and now - drive_start > 12:
            page.release_all()
            log("the browser's back button opens the pause panel")
            page.js("history.back();")
            pause_stage = 1
            paused = now
            time.sleep(CLICK_PAUSE)
            continue
        time.sleep(0.03)
    raise RuntimeError("city level 0 was not completed in 15 minutes")


def compressed_size(site):
    total = 0
    for name in ("index.wasm", "index.data", "index.js", "index.html", "index.worker.js"):
        p = os.path.join(site, name)
        if os.path.isfile(p):
            with open(p, "rb") as f:
                total += len(gzip.compress(f.read(), 9))
    return total


def first_menu_time(page):
    """Seconds from navigation to the first frame of the main menu."""
    page.open()
    wait_for(page, "the main menu", 120, lambda s: s["scene"] == "MainMenu")
    return page.js("return performance.now();") / 1000.0


def fps(page, seconds=8.0):
    start_frames = page.js("return Module._busgame_web_frames();")
    t0 = time.time()
    time.sleep(seconds)
    frames = page.js("return Module._busgame_web_frames();") - start_frames
    return frames / (time.time() - t0)


def load_line():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--runs", type=int, default=3)
    a = ap.parse_args()
    if not (os.path.exists(CHROMIUM) and os.path.exists(CHROMEDRIVER)):
        log("chromium and chromium-driver are not installed: skipped")
        return 77
    try:
        import selenium  # noqa: F401
    except ImportError:
        log("python3-selenium is not installed: skipped")
        return 77
    shutil.rmtree(a.out, ignore_errors=True)
    os.makedirs(a.out)
    port = free_port()
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts", "web_serve.py"), "--dir", a.site,
                               "--port", str(port), "--quiet"])
    url = "http://127.0.0.1:%d/" % port
    profile = tempfile.mkdtemp(prefix="busgame-web-")
    page = None
    try:
        time.sleep(0.5)
        page = Page(url, profile, PHONE, phone=True)
        page.open()
        wait_for(page, "the first scene", 120, lambda s: True)
        if not page.js("return window.crossOriginIsolated;"):
            raise RuntimeError("the page is not cross-origin isolated")
        before = play_city_level(page, a.out)
        # The progress must survive a reload: the saved game lives in IndexedDB.
        time.sleep(1.0)
        page.reload()
        after = wait_for(page, "the game after the reload", 120, lambda s: s["scene"] == "MainMenu")
        log("after the reload: cash", after["cash"], "city level", after["cityLevel"])
        if after["cityLevel"] < 1 or after["cityLevel"] != before["cityLevel"]:
            raise RuntimeError("the level unlocked by the drive is gone after the reload (city level %s, was %s)" %
                               (after["cityLevel"], before["cityLevel"]))
        if after["cash"] != before["cash"] or after["cash"] <= 0:
            raise RuntimeError("the cash is not kept after the reload (%s, was %s)" % (after["cash"], before["cash"]))
        page.close()
        page = None

        # The figures, each the median of several runs.
        size = compressed_size(a.site)
        firsts, rates = [], []
        for i in range(a.runs):
            p = Page(url, tempfile.mkdtemp(prefix="busgame-web-"), PHONE, phone=True)
            try:
                firsts.append(first_menu_time(p))
            finally:
                p.close()
        for i in range(a.runs):
            p = Page(url, tempfile.mkdtemp(prefix="busgame-web-"), (1280, 720), phone=False)
            try:
                p.open()
                wait_for(p, "the first scene", 120, lambda s: True)
                play_city_level(p, None, until_driving=True)
                rates.append(fps(p))
            finally:
                p.close()
        log("figures: compressed download %.1f MB (wasm + data + js + html, gzip -9)" % (size / 1e6))
        log("figures: navigation to the first menu frame, median of %d: %.2f s (runs: %s)" %
            (len(firsts), statistics.median(firsts), " ".join("%.2f" % x for x in firsts)))
        log("figures: frames per second in city level 0 at 1280x720 under SwiftShader, median of %d: %.1f (runs: %s)"
            % (len(rates), statistics.median(rates), " ".join("%.1f" % x for x in rates)))
        log("figures: load average %s" % load_line())
        with open(os.path.join(a.out, "figures.json"), "w") as f:
            json.dump({"compressedBytes": size, "firstMenuSeconds": firsts, "cityFps": rates,
                       "load": load_line()}, f)
        log("passed")
        return 0
    except Exception as e:
        log("FAILED:", e)
        if page:
            for line in page.console()[-30:]:
                log("console:", line)
        return 1
    finally:
        if page:
            page.close()
        server.terminate()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
