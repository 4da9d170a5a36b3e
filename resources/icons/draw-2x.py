#!/usr/bin/env python3
"""Draws the double-resolution renditions of the three strip pictures (help@2x.xpm,
big@2x.xpm, small@2x.xpm): the drawings of help.xpm, big.xpm and small.xpm at twice the
pixels, their edges smoothed. Run from anywhere; writes beside this script."""
import math
import os

BACK = (0xD4, 0xD0, 0xC8)
WHITE = (0xFF, 0xFF, 0xFF)
GREY = (0x80, 0x80, 0x80)
BLACK = (0x00, 0x00, 0x00)
NAVY = (0x00, 0x00, 0x80)
BLUE = (0x20, 0x50, 0xB0)
DARK = (0x10, 0x28, 0x70)
SAMPLES = 4  # per pixel and direction


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        s = [side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)]
        return all(v >= 0 for v in s) or all(v <= 0 for v in s)

    return inside


def ring_arc(cx, cy, outer, inner, start, end):
    """The part of a ring between the angles start and end (degrees, clockwise from the
    right on a screen, whose y axis points down)."""

    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if not inner <= d <= outer:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return (a - start) % 360 <= (end - start) % 360

    return inside


def draw(width, height, shapes):
    """shapes: (colour, predicate) painted in order over the background; each pixel is the
    mean of its samples."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            total = [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    colour = BACK
                    for c, shape in shapes:
                        if shape(x, y):
                            colour = c
                    for i in range(3):
                        total[i] += colour[i]
            n = SAMPLES * SAMPLES
            row.append(tuple(round(t / n) for t in total))
        rows.append(row)
    return rows


def write_xpm(name, rows):
    colours = sorted({c for row in rows for c in row})
    alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    codes = {c: alphabet[i // len(alphabet)] + alphabet[i % len(alphabet)]
             for i, c in enumerate(colours)}
    ident = name.replace("@", "_").replace(".", "_")
    lines = ["/* XPM */", f"static const char *{ident}[] = {{",
             "/* columns rows colors chars-per-pixel */",
             f'"{len(rows[0])} {len(rows)} {len(colours)} 2",']
    for c in colours:
        lines.append(f'"{codes[c]} c #{c[0]:02X}{c[1]:02X}{c[2]:02X}",')
    lines.append("/* pixels */")
    body = ['"' + "".join(codes[c] for c in row) + '"' for row in rows]
    lines.append(",\n".join(body))
    lines.append("};")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    print("wrote", path)


def help_sign():
    # A blue disc with a dark rim and a grey shadow, a white question mark on it.
    cx, cy = 19.0, 17.0
    return draw(40, 36, [
        (GREY, circle(cx + 1.6, cy + 1.6, 16.0)),
        (DARK, circle(cx, cy, 16.0)),
        (BLUE, circle(cx, cy, 14.0)),
        (WHITE, ring_arc(cx, 12.6, 6.6, 3.4, 180, 80)),
        (WHITE, box(cx - 1.7, 18.0, cx + 1.7, 22.5)),
        (WHITE, triangle((cx - 1.7, 18.4), (cx + 1.6, 15.6), (cx + 1.7, 19.2))),
        (WHITE, circle(cx, 26.4, 2.1)),
    ])


def big_sign():
    # A window with a navy title bar and an arrow pointing up in its white body; grey
    # shadow to the right and below.
    return draw(38, 40, [
        (GREY, box(4, 4, 36, 38)),
        (BLACK, box(2, 2, 36, 36)),
        (WHITE, box(4, 4, 34, 34)),
        (NAVY, box(4, 4, 34, 8)),
        (NAVY, triangle((19, 9.6), (8.4, 20.2), (29.6, 20.2))),
        (NAVY, box(16, 20, 22, 32)),
    ])


def small_sign():
    # An arrow pointing down onto a slim window with a navy title bar; grey shadow.
    return draw(34, 36, [
        (NAVY, box(14, 2, 20, 10)),
        (NAVY, triangle((5.4, 10), (28.6, 10), (17, 21.6))),
        (GREY, box(4, 28, 34, 36)),
        (BLACK, box(2, 26, 32, 34)),
        (NAVY, box(4, 28, 30, 32)),
    ])


write_xpm("help@2x.xpm", help_sign())
write_xpm("big@2x.xpm", big_sign())
write_xpm("small@2x.xpm", small_sign())
