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
