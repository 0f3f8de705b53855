#!/usr/bin/env python3
"""Draws the dialog skin pictures resources/bmp/top.bmp and bottom.bmp.

Plain 24-bit bitmaps: a blue header band fading into the dialog colour, and a
footer band with a thin rule. Run again after changing the colours."""
import math
import os

from picturelib import DIALOG, mix, write_bmp


def top(x, y):
    deep, light = (40, 95, 170), (120, 170, 225)
    base = mix(deep, light, x / 399)
    wave = 18 + 4 * math.sin(x / 40.0)
    if y > wave:
        return mix(base, DIALOG, min(1.0, (y - wave) / 6))
    return base


def bottom(x, y):
    if y < 2:
        return (120, 160, 210)
    return mix(DIALOG, (200, 220, 245), y / 32)


here = os.path.join(os.path.dirname(__file__), "..", "resources", "bmp")
os.makedirs(here, exist_ok=True)
write_bmp(os.path.join(here, "top.bmp"), 400, 24, top)
write_bmp(os.path.join(here, "bottom.bmp"), 400, 33, bottom)
