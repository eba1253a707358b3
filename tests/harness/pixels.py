# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screenshot shows."""


def share(pixels, test):
    """The part of the RGB pixels for which test(r, g, b) holds."""
    n = len(pixels) // 3
    hits = sum(1 for i in range(n) if test(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]))
    return hits / max(n, 1)


def green(r, g, b):
    return g > 200 and r < 60 and b < 60


def red(r, g, b):
    return r > 200 and g < 80 and b < 80


def light(r, g, b):
    return min(r, g, b) > 220
