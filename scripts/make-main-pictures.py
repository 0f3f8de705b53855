#!/usr/bin/env python3
"""Draws the main window's pictures into resources/bmp: the toolbar band
toolbg.bmp, the status icons (clock.bmp, Security_2.ico,
IMSmallToolbarGroup.ico, workmode.ico), the toolbar pictures tb_*.png, the
navigation tree pictures treeNN.png and the search picture search.png.

Icons are simple shapes drawn with 4x4 supersampling. Run again after
changing a design."""
import math
import os
import struct
import zlib

from picturelib import mix, write_bmp

here = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(here, "..", "resources", "bmp")
KEY = (255, 0, 255)  # the see-through colour of the status bitmaps

BLUE, DARK, GREEN, RED = (50, 110, 190), (30, 60, 110), (40, 160, 60), (200, 50, 40)
GOLD, ORANGE, WHITE, GREY = (230, 180, 50), (235, 140, 40), (255, 255, 255), (120, 130, 140)


# ---- shapes: each is a function (x, y) -> inside?, in a 32 x 32 design box
def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w):
    return lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rrect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def line(x0, y0, x1, y1, w):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / float(dx * dx + dy * dy)))
        return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= (w / 2.0) ** 2
    return inside


def polygon(points):
    def inside(x, y):
        c = False
        n = len(points)
        for i in range(n):
            (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
            if (ya > y) != (yb > y) and x < (xb - xa) * (y - ya) / (yb - ya) + xa:
                c = not c
        return c
    return inside


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def render(layers, size):
    """RGBA rows for layers [(shape, colour)], painted in order."""
    rows = []
    n = 4
    scale = 32.0 / size
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) * scale
                    y = (py + (sy + 0.5) / n) * scale
                    colour = None
                    for shape, c in layers:
                        if shape(x, y):
                            colour = c
                    if colour:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            k = acc[3]
            row.append((0, 0, 0, 0) if k == 0 else
                       (int(acc[0] / k), int(acc[1] / k), int(acc[2] / k), int(round(255 * k / (n * n)))))
        rows.append(row)
    return rows


def write_png(path, rows):
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    h, w = len(rows), len(rows[0])
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_ico(path, rows):
    """One 32-bit image with its alpha; the AND mask is all clear."""
    size = len(rows)
    pixels = b"".join(bytes((r, g, b, a)[i] for i in (2, 1, 0, 3)) for row in reversed(rows) for (r, g, b, a) in row)
    mask = b"\0" * (((size + 31) // 32) * 4 * size)
    dib = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = dib + pixels + mask
    header = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22)
    with open(path, "wb") as f:
        f.write(header + image)


def write_keyed_bmp(path, rows, background=KEY):
    size = len(rows)
    def pixel(x, y):
        r, g, b, a = rows[y][x]
        if a < 128:
            return background
        return (r, g, b)
    write_bmp(path, size, size, pixel)


# ---- designs
def person(dx=0, dy=0, colour=BLUE, s=1.0):
    return [(circle(16 + dx, 10 + dy, 6 * s), colour),
            (both(circle(16 + dx, 30 + dy, 11 * s), rect(0, 0, 32, 28 + dy)), colour)]


def plus(colour=GREEN):
    return [(circle(24, 24, 8), WHITE), (rect(18, 22.5, 30, 25.5), colour), (rect(22.5, 18, 25.5, 30), colour)]


def lines(x0, x1, ys, colour=DARK, w=2.5):
    return [(line(x0, y, x1, y, w), colour) for y in ys]


def receipt():
    return [(rrect(6, 3, 24, 29, 2), DARK), (rrect(7.5, 4.5, 22.5, 27.5, 1.5), WHITE)] + lines(10, 20, (9, 14, 19), GREY)


def card():
    return [(rrect(3, 8, 29, 25, 3), BLUE), (rect(3, 12, 29, 15), DARK), (rrect(6, 18, 12, 22, 1), GOLD)]


def gift():
    return [(rect(5, 13, 27, 28), RED), (rect(4, 9, 28, 14), (225, 80, 70)), (rect(14.5, 9, 17.5, 28), GOLD),
            (ring(12, 7, 4, 2), GOLD), (ring(20, 7, 4, 2), GOLD)]


def bubble(colour=BLUE):
    return [(rrect(3, 4, 29, 22, 5), colour), (polygon([(8, 20), (16, 20), (7, 29)]), colour)] + \
        lines(8, 24, (10, 16), WHITE, 2.5)


def alert_bubble():
    return [(rrect(3, 4, 29, 22, 5), ORANGE), (polygon([(8, 20), (16, 20), (7, 29)]), ORANGE),
            (rect(14.5, 7, 17.5, 15), WHITE), (circle(16, 18.5, 1.8), WHITE)]


def bars():
    return [(rect(4, 27, 28, 29), DARK), (rect(6, 16, 11, 27), BLUE), (rect(13, 9, 18, 27), GREEN),
            (rect(20, 13, 25, 27), ORANGE)]


def trend():
    return [(rrect(4, 3, 28, 29, 2), DARK), (rrect(5.5, 4.5, 26.5, 27.5, 1.5), WHITE),
            (line(8, 23, 13, 15, 2.5), RED), (line(13, 15, 18, 19, 2.5), RED), (line(18, 19, 24, 9, 2.5), RED)]


def pie():
    def slice_(x, y):
        return x >= 16 and y <= 16
    return [(circle(16, 16, 13), BLUE), (both(circle(16, 16, 13), slice_), ORANGE),
            (both(circle(16, 16, 13), lambda x, y: x < 16 and y > 20), GREEN)]


def member_card():
    return card() + [(circle(23, 19, 3), WHITE)]


def cross():
    return [(line(7, 7, 25, 25, 5), RED), (line(25, 7, 7, 25, 5), RED)]


def printer():
    return [(rect(9, 4, 23, 12), WHITE), (rect(9, 4, 23, 5.5), GREY), (rrect(3, 11, 29, 23, 3), GREY),
            (rect(9, 18, 23, 29), WHITE), (rect(9, 18, 23, 19.5), DARK)] + lines(12, 20, (23, 26), GREY, 1.5)


def envelope():
    return [(rect(3, 8, 29, 25), GOLD), (rect(4.5, 9.5, 27.5, 23.5), (255, 245, 215)),
            (line(4, 9, 16, 18, 2), DARK), (line(28, 9, 16, 18, 2), DARK)]


def excel():
    return [(rrect(4, 3, 28, 29, 2), GREEN), (rect(7, 6, 25, 26), WHITE), (line(10, 9, 22, 23, 3.5), GREEN),
            (line(22, 9, 10, 23, 3.5), GREEN)]


def phone():
    return [(rrect(4, 12, 28, 28, 4), DARK), (rrect(3, 5, 29, 12, 3), DARK), (ring(16, 20, 5, 2), WHITE),
            (circle(16, 20, 1.5), WHITE)]


def magnifier():
    return [(ring(13, 13, 9, 3), DARK), (circle(13, 13, 6), (200, 230, 250)), (line(20, 20, 28, 28, 5), DARK)]


def shield():
    return [(polygon([(16, 2), (28, 7), (26, 20), (16, 30), (6, 20), (4, 7)]), BLUE),
            (polygon([(16, 6), (24, 9.5), (22.5, 19), (16, 26)]), (110, 165, 225)),
            (line(10, 16, 14, 20, 3), WHITE), (line(14, 20, 22, 11, 3), WHITE)]


def group():
    return person(-6, 2, (110, 150, 210), 0.8) + person(6, 2, (110, 150, 210), 0.8) + person(0, 0, BLUE)


def computers():
    return [(rect(2, 5, 20, 18), DARK), (rect(4, 7, 18, 16), (120, 190, 240)), (rect(9, 18, 13, 22), DARK),
            (rect(6, 22, 16, 24), DARK), (rect(14, 11, 30, 24), DARK), (rect(16, 13, 28, 22), (120, 220, 160)),
            (rect(20, 24, 24, 27), DARK), (rect(17, 27, 27, 29), DARK)]


def clock():
    hands = [(line(16, 16, 16, 8, 2.5), DARK), (line(16, 16, 22, 19, 2.5), DARK)]
    return [(circle(16, 16, 14), DARK), (circle(16, 16, 12), WHITE)] + hands + [(circle(16, 16, 2), RED)]


TOOLBAR = {
    "tb_new": receipt() + plus(),
    "tb_delete": receipt() + [(circle(24, 24, 8), WHITE), (line(19, 19, 29, 29, 3.5), RED),
                              (line(29, 19, 19, 29, 3.5), RED)],
    "tb_members": group(),
    "tb_labels": envelope(),
    "tb_print": printer(),
    "tb_excel": excel(),
    "tb_calls": phone(),
}

TREE = {
    2: member_card(), 5: receipt() + plus(), 7: bubble(), 8: bubble() + plus(), 9: gift() + plus(),
    11: receipt(), 12: gift(), 13: group(), 14: pie(), 15: alert_bubble() + plus(), 16: alert_bubble(),
    18: card() + plus(), 19: person() + plus(), 20: trend(),
}


def toolbar_band(x, y):
    top, bottom = (235, 245, 255), (190, 215, 240)
    if y >= 51:
        return (150, 180, 215)
    return mix(top, bottom, y / 50)


os.makedirs(OUT, exist_ok=True)
write_bmp(os.path.join(OUT, "toolbg.bmp"), 400, 53, toolbar_band)
write_keyed_bmp(os.path.join(OUT, "clock.bmp"), render(clock(), 16))
write_ico(os.path.join(OUT, "Security_2.ico"), render(shield(), 16))
write_ico(os.path.join(OUT, "IMSmallToolbarGroup.ico"), render(group(), 16))
write_ico(os.path.join(OUT, "workmode.ico"), render(computers(), 16))
write_png(os.path.join(OUT, "search.png"), render(magnifier(), 20))
for name, design in TOOLBAR.items():
    write_png(os.path.join(OUT, name + ".png"), render(design, 32))
for index, design in TREE.items():
    write_png(os.path.join(OUT, "tree%02d.png" % index), render(design, 16))
