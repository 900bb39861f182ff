#!/usr/bin/env python3
"""Draws the game's icon, a yellow city bus seen from the side, as PNG files of several sizes.

Usage: make_icon.py OUT_DIR SIZE...   (writes OUT_DIR/busgame-SIZE.png for each size)

The shapes are measured on a 100 x 100 grid and drawn with an edge a pixel wide, so every size is sharp and
smooth without drawing it larger first.
"""
import math
import struct
import sys
import zlib

BODY = (242, 186, 36)
BODY_SHADE = (206, 146, 22)
WINDOW = (46, 72, 96)
WINDOW_SHINE = (120, 170, 205)
TYRE = (34, 34, 38)
HUB = (176, 180, 188)
STRIPE = (196, 52, 40)
LAMP = (255, 246, 200)


def rounded_box(px, py, x0, y0, x1, y1, r):
    """Signed distance (grid units) from a point to a rounded box; negative inside."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    dx, dy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = math.hypot(max(dx, 0.0), max(dy, 0.0))
    return outside + min(max(dx, dy), 0.0) - r


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


# The picture, back to front: (colour, distance function). The bus faces right.
SHAPES = [
    (BODY_SHADE, lambda x, y: rounded_box(x, y, 6, 24, 95, 80, 8)),
    (BODY, lambda x, y: rounded_box(x, y, 6, 22, 94, 74, 8)),
    (STRIPE, lambda x, y: rounded_box(x, y, 6, 58, 94, 63, 0.5)),
    # A row of side windows and the tall windscreen at the front.
    (WINDOW, lambda x, y: rounded_box(x, y, 12, 30, 27, 49, 3)),
    (WINDOW, lambda x, y: rounded_box(x, y, 31, 30, 46, 49, 3)),
    (WINDOW, lambda x, y: rounded_box(x, y, 50, 30, 65, 49, 3)),
    (WINDOW, lambda x, y: rounded_box(x, y, 72, 30, 90, 66, 3)),
    (WINDOW_SHINE, lambda x, y: rounded_box(x, y, 14, 32, 19, 36, 1.5)),
    (WINDOW_SHINE, lambda x, y: rounded_box(x, y, 33, 32, 38, 36, 1.5)),
    (WINDOW_SHINE, lambda x, y: rounded_box(x, y, 52, 32, 57, 36, 1.5)),
    (WINDOW_SHINE, lambda x, y: rounded_box(x, y, 74, 32, 80, 37, 1.5)),
    (LAMP, lambda x, y: rounded_box(x, y, 90, 67, 95, 72, 1.5)),
    (TYRE, lambda x, y: circle(x, y, 25, 78, 11)),
    (TYRE, lambda x, y: circle(x, y, 76, 78, 11)),
    (HUB, lambda x, y: circle(x, y, 25, 78, 4.5)),
    (HUB, lambda x, y: circle(x, y, 76, 78, 4.5)),
]


def draw(size):
    """RGBA rows of the icon at size x size pixels."""
    grid_per_pixel = 100.0 / size
    rows = []
    for j in range(size):
        row = bytearray()
        for i in range(size):
            x, y = (i + 0.5) * grid_per_pixel, (j + 0.5) * grid_per_pixel
            r = g = b = a = 0.0
            for colour, shape in SHAPES:
                d = shape(x, y) / grid_per_pixel  # in pixels
                cover = min(max(0.5 - d, 0.0), 1.0)
                if cover <= 0.0:
                    continue
                # "over": the shape on what is below it, colours kept premultiplied.
                r = colour[0] * cover + r * (1 - cover)
                g = colour[1] * cover + g * (1 - cover)
                b = colour[2] * cover + b * (1 - cover)
                a = cover + a * (1 - cover)
            if a > 0:
                row += bytes((round(r / a), round(g / a), round(b / a), round(a * 255)))
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    out = argv[1]
    for text in argv[2:]:
        size = int(text)
        if not 8 <= size <= 1024:
            sys.stderr.write(f"make_icon.py: size {size} is not from 8 to 1024\n")
            return 2
        with open(f"{out}/busgame-{size}.png", "wb") as f:
            f.write(png(size, draw(size)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
