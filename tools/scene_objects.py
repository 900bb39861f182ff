"""The pieces every scene tool in tools/ builds its scene files from: scene objects, the full-screen rect, headings
and offsets on the ground plane, and the write-or-check step of a tool's --out / --check run."""
import argparse
import math
import os
import sys


def obj(name, components=None, children=None, **kw):
    """A scene object: its name, then any other fields (position, tag, active, ...), components and children."""
    o = {"name": name}
    o.update(kw)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def full_rect():
    """A rect that fills its parent."""
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def heading(a, b):
    """The heading (degrees, 0 along +z, positive to the right) from ground point a to ground point b."""
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


def offset(p, h, right, ahead=0.0):
    """A point `right` metres to the right of p (facing heading h) and `ahead` metres forward."""
    r = math.radians(h)
    return (p[0] + math.cos(r) * right + math.sin(r) * ahead, p[1] - math.sin(r) * right + math.cos(r) * ahead)


def parse_out_or_check(description):
    """The --out DIR / --check DIR choice of a tool that writes scenes from content/levels/."""
    parser = argparse.ArgumentParser(description=description)
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--out", help="folder to write the scenes into (default: content/scenes)")
    group.add_argument("--check", metavar="DIR",
                       help="write the scenes into DIR and fail if they differ from the committed ones")
    return parser.parse_args()


class SceneWriter:
    """Writes generated files; in a check run it also keeps the ones that differ from their committed copies."""

    def __init__(self, root, check):
        self.root = root
        self.check = check
        self.stale = []

    def write(self, path, text, committed):
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        if self.check:
            try:
                with open(committed, encoding="utf-8") as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                self.stale.append((committed, path))
        else:
            print("wrote", os.path.relpath(path, self.root) if path.startswith(self.root) else path)

    def finish(self, source, tool):
        """Says which committed files are stale, and how to bring them up to date; the run's exit status."""
        for committed, fresh in self.stale:
            print("%s is not what %s gives (fresh copy: %s); run python3 %s"
                  % (os.path.relpath(committed, self.root), source, fresh, tool), file=sys.stderr)
        return 1 if self.stale else 0


RATE_US_URL = "https://example.com/store/busgame"


def rate_us_panel(path, title="Enjoying the ride? Rate us!", layout=None, card=None):
    """The rate-us offer at `path` (its last segment is its name): five star buttons whose child 0 is the lit star,
    a rate-now button that four or five stars make pressable, and a later button that closes it. Its behaviour is
    the rateUsPanel component's, the same as the menu's offer. `layout` places the pieces: a dict of piece name ->
    (x, y, w, h); the default is the menu's full-screen card. `card` (w, h) puts an opaque card of that size behind
    the pieces, for an offer shown over another panel."""
    lay = {"Title": (0, 260, 900, 80), "Star": (-300, 80, 120, 120), "StarStep": (150, 0),
           "Now": (0, -120, 320, 90), "Later": (0, -240, 320, 80)}
    lay.update(layout or {})

    def rect(x, y, w, h):
        return {"type": "RectTransform", "anchoredPosition": [x, y], "sizeDelta": [w, h]}

    name = path.rsplit("/", 1)[-1]
    sx, sy, sw, sh = lay["Star"]
    dx, dy = lay["StarStep"]
    stars = [obj("Star%d" % k, [
        rect(sx + dx * k, sy + dy * k, sw, sh),
        {"type": "Button", "onClick": [{"target": path, "component": "rateUsPanel", "op": "RateUsBtns", "arg": k}]},
        {"type": "Image", "color": [0.3, 0.31, 0.36, 1]}], [
        obj("Lit", [rect(0, 0, sw - 16, sh - 16), {"type": "Image", "color": [1, 0.8, 0.15, 1]}], active=False),
        obj("Count", [rect(0, 0, sw - 20, sh - 20), {"type": "Text", "text": str(k + 1), "fontSize": 44}])])
        for k in range(5)]
    behind = [obj("Card", [rect(0, 0, card[0], card[1]), {"type": "Image", "color": [0.07, 0.09, 0.13, 0.98]}])] \
        if card else []
    return obj(name, [full_rect(), {"type": "Image", "color": [0.04, 0.05, 0.09, 0.8]},
                      {"type": "rateUsPanel", "Btns": ["%s/Star%d" % (path, k) for k in range(5)],
                       "rate_UsPanel": path, "now": path + "/Now", "rateUsUrl": RATE_US_URL}], behind + [
        obj("Title", [rect(*lay["Title"]), {"type": "Text", "text": title, "fontSize": 40}])] + stars + [
        obj("Now", [rect(*lay["Now"]), {"type": "Image", "color": [0.13, 0.32, 0.55, 0.92]},
                    {"type": "Button", "onClick": [{"target": path, "component": "rateUsPanel", "op": "RateUs"}]}],
            [obj("Label", [full_rect(), {"type": "Text", "text": "Rate now", "fontSize": 32}])]),
        obj("Later", [rect(*lay["Later"]), {"type": "Image", "color": [0.2, 0.22, 0.26, 0.9]},
                      {"type": "Button", "onClick": [{"target": path + "/Later", "component": "ActiveSwitch",
                                                      "op": "Apply"}]},
                      {"type": "ActiveSwitch", "show": [], "hide": [path]}],
            [obj("Label", [full_rect(), {"type": "Text", "text": "Later", "fontSize": 28}])])],
        active=False)
