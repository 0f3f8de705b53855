#!/usr/bin/env python3
"""Draws the caption skin pictures resources/bmp/caption.bmp and border.bmp.

The caption picture is as high as the whole top band (frame edge, title row
and menu row) and holds, from the left: the active look (left piece up to
column 90, a 52-pixel middle tile from column 91, the right piece), the four
caption-button glyphs from column 240 (normal on top, pressed below), and the
inactive look, the active one shifted right by INACTIVE_OFFSET. The border
picture is a row of seven square tiles as high as the border. The numbers
below are the ones a window passes when it puts the skin on; keep them in step
with tests/chrome/demoskin.h. Run again after changing the drawing."""
import os

from picturelib import mix, write_bmp

CAPTION_HEIGHT = 56
BORDER = 6
BUTTON_W, BUTTON_H = 26, 20
LEFT_END = 90                       # left piece [0, 90)
TILE = (LEFT_END + 1, LEFT_END + 53)  # middle tile [91, 143)
RIGHT = (144, 239)                  # right piece, both ends included
GLYPHS = 240
INACTIVE_OFFSET = 350
WIDTH = INACTIVE_OFFSET + RIGHT[1] + 1
BUTTON_TOP = 5                      # where the window shows the buttons

EDGE = (22, 48, 96)
MENU_ROW = CAPTION_HEIGHT // 2 + 1  # first row of the menu band


def caption_background(y):
    """The band's colour at row y, the same in every column (so tiles join)."""
    if y == 0:
        return EDGE
    if y < MENU_ROW:
        top, bottom = (66, 124, 204), (30, 82, 160)
        base = mix(top, bottom, (y - 1) / (MENU_ROW - 2))
        if y <= 12:  # a glassy sheen over the upper rows
            base = mix(base, (255, 255, 255), 0.22 * (1 - (y - 1) / 12))
        return base
    if y == CAPTION_HEIGHT - 1:
        return (138, 166, 206)
    return mix((246, 249, 254), (216, 229, 246), (y - MENU_ROW) / (CAPTION_HEIGHT - MENU_ROW - 2))


def coverage(inside, x, y, n=4):
    """How much of pixel (x, y) a shape covers, by sampling it n x n times."""
    hits = 0
    for i in range(n):
        for j in range(n):
            if inside(x + (i + 0.5) / n, y + (j + 0.5) / n):
                hits += 1
    return hits / (n * n)


def rounded(x, y, left, top, right, bottom, r):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + r), right - r)
    cy = min(max(y, top + r), bottom - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment(x, y, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2


def badge(x, y):
    """The program's badge in the window-menu box (12, 11)-(42, 43): a member
    card with a person on it. None outside it."""
    card = coverage(lambda u, v: rounded(u, v, 13, 12, 41, 42, 6), x, y)
    if card == 0:
        return None
    gold = mix((255, 196, 72), (226, 126, 24), (y - 12) / 30)
    rim = coverage(lambda u, v: not rounded(u, v, 14.2, 13.2, 39.8, 40.8, 5), x, y)
    colour = mix(gold, (255, 246, 222), rim * 0.9)
    head = coverage(lambda u, v: (u - 27) ** 2 + (v - 22) ** 2 <= 4.6 ** 2, x, y)
    body = coverage(lambda u, v: (u - 27) ** 2 / 9.5 ** 2 + (v - 38) ** 2 / 9 ** 2 <= 1 and v <= 37.5, x, y)
    colour = mix(colour, (255, 255, 255), max(head, body))
    return colour, card


def side_edges(x, y, width):
    """The outer edge line down both sides of a piece of the active look."""
    return x == 0 or x == width - 1


def active(x, y):
    """The active look at picture column x (0 <= x <= RIGHT[1])."""
    if x < LEFT_END:
        c = caption_background(y)
        if x == 0:
            return EDGE
        b = badge(x, y)
        if b:
            colour, amount = b
            c = mix(c, colour, amount)
        return c
    if x <= TILE[1] or x < RIGHT[0]:
        return caption_background(y)
    # Right piece: column RIGHT[1] falls one past the window's right edge, so
    # the edge line goes one column before it.
    if x >= RIGHT[1] - 1:
        return EDGE
    return caption_background(y)


def button_shape(kind, x, y, pressed):
    """One button cell at cell coordinates (x, y), on the caption colour of
    the row where the window shows it."""
    background = caption_background(BUTTON_TOP + y)
    shift = 1 if pressed else 0
    face = coverage(lambda u, v: rounded(u, v, 2, 1, 24, 19, 4), x, y)
    if face == 0:
        return background
    if kind == "close":
        top, bottom = ((196, 58, 46), (150, 30, 26)) if not pressed else ((112, 18, 14), (156, 40, 32))
    else:
        top, bottom = ((104, 156, 224), (54, 104, 182)) if not pressed else ((22, 52, 112), (52, 92, 164))
    fill = mix(top, bottom, y / 19)
    frame = coverage(lambda u, v: not rounded(u, v, 3, 2, 23, 18, 3), x, y)
    colour = mix(fill, EDGE, frame * 0.85)
    cx, cy = 13 + shift, 10 + shift

    def glyph(u, v):
        if kind == "close":
            return segment(u, v, cx - 4, cy - 4, cx + 4, cy + 4, 2.2) or segment(u, v, cx - 4, cy + 4, cx + 4, cy - 4, 2.2)
        if kind == "minimize":
            return cx - 5 <= u <= cx + 5 and cy + 2 <= v <= cy + 4.2
        if kind == "maximize":
            outer = cx - 5.5 <= u <= cx + 5.5 and cy - 5 <= v <= cy + 5
            inner = cx - 4.2 <= u <= cx + 4.2 and cy - 2.6 <= v <= cy + 3.7
            return outer and not inner
        # restore: a window behind another
        back = (cx - 2.5 <= u <= cx + 5.5 and cy - 5.5 <= v <= cy + 1.5) and not (
            cx - 1.2 <= u <= cx + 4.2 and cy - 3.5 <= v <= cy + 0.2)
        front_outer = cx - 5.5 <= u <= cx + 2.5 and cy - 2 <= v <= cy + 5
        front_inner = cx - 4.2 <= u <= cx + 1.2 and cy <= v <= cy + 3.7
        return (back and not front_outer) or (front_outer and not front_inner)

    colour = mix(colour, (255, 255, 255), coverage(glyph, x, y))
    return mix(background, colour, face)


def glyphs(x, y):
    """Column x at or after GLYPHS: close at 241, restore at 240 + w,
    maximize at 240 + 2w, minimize at 240 + 3w."""
    kinds = [("close", GLYPHS + 1), ("restore", GLYPHS + BUTTON_W),
             ("maximize", GLYPHS + 2 * BUTTON_W), ("minimize", GLYPHS + 3 * BUTTON_W)]
    pressed = y >= BUTTON_H
    row = y - BUTTON_H if pressed else y
    if y >= 2 * BUTTON_H:
        return caption_background(y)
    # Later glyphs win the one column that close shares with restore; every
    # cell keeps its first and last columns plain, so that does not show.
    for kind, start in reversed(kinds):
        if start <= x < start + BUTTON_W:
            return button_shape(kind, x - start, row, pressed)
    return caption_background(BUTTON_TOP + row)


def faded(colour):
    grey = sum(colour) / 3
    return mix(mix(colour, (grey, grey, grey), 0.75), (236, 236, 240), 0.25)


def caption(x, y):
    if x < GLYPHS:
        return active(x, y)
    if x < INACTIVE_OFFSET:
        return glyphs(x, y)
    return faded(active(x - INACTIVE_OFFSET, y))


FRAME = (112, 150, 206)
INNER = (206, 220, 240)


def border(x, y):
    tile, u = divmod(x, BORDER)
    v = y
    last = BORDER - 1
    if tile == 0:    # left edge
        return EDGE if u == 0 else INNER if u == last else FRAME
    if tile == 4:    # right edge
        return EDGE if u == last else INNER if u == 0 else FRAME
    if tile == 3:    # bottom edge
        return EDGE if v == last else INNER if v == 0 else FRAME
    if tile == 2:    # bottom-left corner
        return EDGE if (u == 0 or v == last) else INNER if (u == last and v == 0) else FRAME
    if tile == 6:    # bottom-right corner
        return EDGE if (u == last or v == last) else INNER if (u == 0 and v == 0) else FRAME
    return FRAME     # tiles 1 and 5 are not used


here = os.path.join(os.path.dirname(__file__), "..", "resources", "bmp")
os.makedirs(here, exist_ok=True)
write_bmp(os.path.join(here, "caption.bmp"), WIDTH, CAPTION_HEIGHT, caption)
write_bmp(os.path.join(here, "border.bmp"), 7 * BORDER, BORDER, border)
