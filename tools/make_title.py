#!/usr/bin/env python3
"""Writes pxdat/PENTRA2.DAT, the picture that slides across the title screen.

The picture is drawn here from nothing but this script: the name "PENTRA 2"
in chrome letters with a shadow, above a striped sun setting on a
perspective grid floor, and a pencil drawing the horizon. It uses only the
colour indices of the default mode-13h palette. The output is the same on
every run.

Remake it from the repository root with

    python3 tools/make_title.py

Options:
    --out PATH        where to write the data file (default pxdat/PENTRA2.DAT)
    --preview PNG     also write the picture, scaled up, as a PNG
    --screen          the preview shows the whole 320x200 title screen with the
                      picture where the title loop first draws it
    --scale N         preview scale (default 4)
    --icon PNG        also write the desktop icon, 256x256: the sun on its
                      grid floor, cut from the picture, each pixel 4x4

File format: line 1 is n, the highest element index; then elements 0..n, one
per line: width x 8, height, then the pixels two to an element (earlier pixel
in the low byte, rows running on), each as a signed 16-bit number followed by
one blank and CR LF.
"""

import argparse
import math
import os
import struct
import sys
import zlib

WIDTH = 200
HEIGHT = 90

# ---------------------------------------------------------------- palette


def default_palette():
    """The 256 (r, g, b) levels 0..63 that mode 13h loads on a switch."""
    standard = [(0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42),
                (42, 21, 0), (42, 42, 42), (21, 21, 21), (21, 21, 63), (21, 63, 21),
                (21, 63, 63), (63, 21, 21), (63, 21, 63), (63, 63, 21), (63, 63, 63)]
    greys = [0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63]
    runs = [(63, 0, (16, 31, 47)), (63, 31, (39, 47, 55)), (63, 45, (49, 54, 58)),
            (28, 0, (7, 14, 21)), (28, 14, (17, 21, 24)), (28, 20, (22, 24, 26)),
            (16, 0, (4, 8, 12)), (16, 8, (10, 12, 14)), (16, 11, (12, 13, 15))]
    palette = list(standard) + [(g, g, g) for g in greys]
    for high, low, (a, b, c) in runs:
        up = [a, b, c]
        down = [c, b, a]
        run = [(low, low, high)]
        run += [(v, low, high) for v in up] + [(high, low, high)]
        run += [(high, low, v) for v in down] + [(high, low, low)]
        run += [(high, v, low) for v in up] + [(high, high, low)]
        run += [(v, high, low) for v in down] + [(low, high, low)]
        run += [(low, high, v) for v in up] + [(low, high, high)]
        run += [(low, v, high) for v in down]
        palette += run
    palette += [(0, 0, 0)] * 8
    assert len(palette) == 256
    return palette


def grey(level):
    """Grey ramp, level 0 (black) .. 15 (white)."""
    return 16 + max(0, min(15, level))


# Hue positions within a run of 24 (0 blue, 4 magenta, 8 red, 12 yellow,
# 16 green, 20 cyan) and the runs from bright to dark.
BRIGHT, PASTEL, PALE, DEEP, DIM, DARK = 32, 56, 80, 104, 128, 176


def hue(run, k):
    return run + k % 24


# ---------------------------------------------------------------- letters

STROKE = 7
GLYPH_W = 22
GLYPH_H = 32
L, R = 3.5, GLYPH_W - 3.5
T, B = 3.5, GLYPH_H - 3.5
M = GLYPH_H / 2

# Each glyph is a list of strokes: ("line", x1, y1, x2, y2) or
# ("arc", cx, cy, radius, from_degrees, to_degrees), angles measured
# clockwise from the right (y grows downward).
BOWL_R = (M - T) / 2
GLYPHS = {
    "P": [("line", L, T, L, B), ("line", L, T, R - BOWL_R, T), ("line", L, M, R - BOWL_R, M),
          ("arc", R - BOWL_R, T + BOWL_R, BOWL_R, -90, 90)],
    "E": [("line", L, T, L, B), ("line", L, T, R, T), ("line", L, M, R - 3, M),
          ("line", L, B, R, B)],
    "N": [("line", L, T, L, B), ("line", R, T, R, B), ("line", L, T, R, B)],
    "T": [("line", 1, T, GLYPH_W - 1, T), ("line", GLYPH_W / 2, T, GLYPH_W / 2, B)],
    "R": [("line", L, T, L, B), ("line", L, T, R - BOWL_R, T), ("line", L, M, R - BOWL_R, M),
          ("arc", R - BOWL_R, T + BOWL_R, BOWL_R, -90, 90), ("line", R - BOWL_R, M, R, B)],
    "A": [("line", L, B, L, T + 7.5), ("line", R, B, R, T + 7.5),
          ("arc", GLYPH_W / 2, T + 7.5, GLYPH_W / 2 - L, 180, 360), ("line", L, M + 2, R, M + 2)],
    "2": [("arc", GLYPH_W / 2, T + 7, GLYPH_W / 2 - L, 160, 380), ("line", R - 1.5, T + 11, L, B),
          ("line", L, B, R, B)],
    " ": [],
}
SPACE_W = 8
GAP = 3


def distance_to_segment(px, py, x1, y1, x2, y2):
    dx, dy = x2 - x1, y2 - y1
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - x1) * dx + (py - y1) * dy) / length2))
    return math.hypot(px - (x1 + t * dx), py - (y1 + t * dy))


def distance_to_arc(px, py, cx, cy, radius, start, end):
    angle = math.degrees(math.atan2(py - cy, px - cx))
    while angle < start:
        angle += 360
    if angle <= end:
        return abs(math.hypot(px - cx, py - cy) - radius)
    ends = [(cx + radius * math.cos(math.radians(a)), cy + radius * math.sin(math.radians(a)))
            for a in (start, end)]
    return min(math.hypot(px - ex, py - ey) for ex, ey in ends)


def glyph_covers(strokes, px, py):
    for s in strokes:
        if s[0] == "line":
            d = distance_to_segment(px, py, *s[1:])
        else:
            d = distance_to_arc(px, py, *s[1:])
        if d <= STROKE / 2:
            return True
    return False


def text_mask(text):
    """The set of covered pixels of text, from (0, 0), and its width."""
    covered = set()
    x0 = 0
    for ch in text:
        width = SPACE_W if ch == " " else GLYPH_W
        strokes = GLYPHS[ch]
        for y in range(GLYPH_H):
            for x in range(width):
                if glyph_covers(strokes, x + 0.5, y + 0.5):
                    covered.add((x0 + x, y))
        x0 += width + GAP
    return covered, x0 - GAP


# ---------------------------------------------------------------- picture

HORIZON = 66
TEXT_TOP = 4


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [0] * (width * height)

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = colour

    def get(self, x, y):
        return self.pixels[y * self.width + x]


def draw_sky(c):
    # Black, with a glow over the horizon that thins out upward (every other
    # pixel at its top).
    glow = [hue(DEEP, 5), hue(DEEP, 4), hue(DARK, 4), hue(DARK, 4), hue(DARK, 3),
            hue(DARK, 3), hue(DARK, 2), hue(DARK, 2)]
    for y in range(HORIZON):
        depth = HORIZON - y - 1
        for x in range(c.width):
            if depth < len(glow):
                colour = glow[depth]
            elif depth < len(glow) + 4 and (x + y) % 2 == 0:
                colour = glow[-1]
            else:
                colour = 0
            c.set(x, y, colour)
    # A few stars.
    for x, y in [(9, 5), (27, 12), (46, 3), (158, 6), (181, 14), (193, 4), (14, 30), (188, 33)]:
        c.set(x, y, grey(12))


def draw_sun(c, cx, cy, radius):
    bands = [hue(BRIGHT, 12), hue(BRIGHT, 11), hue(BRIGHT, 10), hue(BRIGHT, 9),
             hue(BRIGHT, 8), hue(BRIGHT, 7), hue(BRIGHT, 6), hue(BRIGHT, 5)]
    for y in range(cy - radius, HORIZON):
        t = (y - (cy - radius)) / radius
        # Gaps that widen toward the horizon.
        if t > 0.45:
            period = 6
            gap = 1 + int((t - 0.45) * 6)
            if (HORIZON - y) % period < gap:
                continue
        colour = bands[min(len(bands) - 1, int(t * len(bands)))]
        for x in range(cx - radius, cx + radius + 1):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius:
                c.set(x, y, colour)


def grid_colour(near):
    """Grid lines fade from bright magenta near the viewer into the distance."""
    if near > 0.55:
        return hue(BRIGHT, 4)
    if near > 0.3:
        return hue(DEEP, 4)
    return hue(DARK, 4)


def draw_floor(c, vanish_x, sun_radius, pencil_x):
    rows = c.height - HORIZON
    for y in range(HORIZON, c.height):
        for x in range(c.width):
            c.set(x, y, 0)
    # The sun's reflection: short dashes on every other row, narrowing
    # toward the viewer.
    for y in range(HORIZON + 2, c.height, 2):
        near = (y - HORIZON) / rows
        half = int(sun_radius * (1 - near * 0.8))
        colour = [hue(DEEP, 8), hue(DEEP, 6), hue(DARK, 5)][min(2, int(near * 3))]
        for x in range(vanish_x - half, vanish_x + half + 1):
            c.set(x, y, colour)
    # Cross lines spaced in perspective, then lines to the vanishing point.
    depth = 1.0
    while True:
        y = HORIZON + int(round(rows * 1.05 / depth))
        if y - HORIZON < 3:
            break
        if y < c.height:
            for x in range(c.width):
                c.set(x, y, grid_colour((y - HORIZON) / rows))
        depth *= 1.6
    for i in range(-8, 9):
        bottom_x = vanish_x + i * 26
        start_y = HORIZON + 0.3 * rows
        start_x = vanish_x + (bottom_x - vanish_x) * 0.3
        steps = int(max(abs(bottom_x - start_x), c.height - start_y)) + 1
        for s in range(steps + 1):
            x = start_x + (bottom_x - start_x) * s / steps
            y = start_y + (c.height - start_y) * s / steps
            c.set(int(round(x)), int(y), grid_colour((int(y) - HORIZON) / rows))
    # The horizon, drawn as far as the pencil has got.
    for x in range(pencil_x + 1):
        c.set(x, HORIZON, hue(BRIGHT, 5))


def chrome_colour(row, height):
    """The face of a letter: a sky of greys over a horizon line, earth below."""
    t = row / (height - 1)
    if t < 0.5:
        return grey(15 - int(t * 2 * 7))
    if t < 0.56:
        return hue(DARK, 0)
    ramp = [hue(DEEP, 0), hue(BRIGHT, 0), hue(BRIGHT, 22), hue(PASTEL, 21), hue(PALE, 20)]
    return ramp[min(len(ramp) - 1, int((t - 0.56) / 0.44 * len(ramp)))]


def draw_title(c, left, top):
    mask, _ = text_mask("PENTRA 2")
    # Drop shadow, then a dark outline, then the face with an edge light.
    for (x, y) in mask:
        for dx, dy in [(1, 1), (2, 1), (1, 2), (2, 2), (3, 2), (2, 3), (3, 3)]:
            if (x + dx, y + dy) not in mask:
                c.set(left + x + dx, top + y + dy, hue(DEEP, 4))
    for (x, y) in mask:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if (x + dx, y + dy) not in mask:
                    c.set(left + x + dx, top + y + dy, 0)
    for (x, y) in mask:
        colour = chrome_colour(y, GLYPH_H)
        if (x, y - 1) not in mask or (x - 1, y) not in mask:
            colour = grey(15) if y < GLYPH_H / 2 else hue(PALE, 20)
        elif (x, y + 1) not in mask or (x + 1, y) not in mask:
            colour = grey(6) if y < GLYPH_H / 2 else hue(DEEP, 0)
        c.set(left + x, top + y, colour)


def draw_pencil(c, tip_x, tip_y):
    """A pencil lying at a slant, its point on (tip_x, tip_y)."""
    length, half = 30, 2.6
    ux, uy = math.cos(math.radians(-35)), math.sin(math.radians(-35))
    vx, vy = -uy, ux
    for y in range(tip_y - 25, tip_y + 3):
        for x in range(tip_x - 2, tip_x + 30):
            px, py = x + 0.5 - tip_x, y + 0.5 - tip_y
            along = px * ux + py * uy
            across = px * vx + py * vy
            if along < 0 or along > length:
                continue
            if along < 4:
                if abs(across) <= along * half / 4:
                    c.set(x, y, grey(3) if along < 1.8 else hue(PASTEL, 10))
                continue
            if abs(across) > half:
                continue
            if along > length - 3:
                colour = hue(PASTEL, 4)
            elif along > length - 5:
                colour = grey(11) if abs(across) < 1.2 else grey(8)
            else:
                colour = hue(BRIGHT, 12) if across < -0.8 else \
                    hue(DEEP, 12) if across > 1.2 else hue(BRIGHT, 11)
            c.set(x, y, colour)


BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def fade_sides(c, margin):
    """Dithers the scenery out toward the left and right edges so the
    picture melts into the black screen."""
    for y in range(c.height):
        for x in range(c.width):
            edge = min(x, c.width - 1 - x)
            if edge < margin and BAYER[y % 4][x % 4] >= 16 * edge // margin:
                c.set(x, y, 0)


def draw_picture():
    c = Canvas(WIDTH, HEIGHT)
    draw_sky(c)
    draw_sun(c, WIDTH // 2, HORIZON, 27)
    draw_floor(c, WIDTH // 2, 27, 168)
    fade_sides(c, 20)
    _, text_width = text_mask("PENTRA 2")
    draw_title(c, (WIDTH - text_width) // 2, TEXT_TOP)
    draw_pencil(c, 168, HORIZON)
    # The first and last columns stay black: the title loop moves the picture
    # one pixel a pass and leaves the column it uncovers as it was.
    for y in range(HEIGHT):
        c.set(0, y, 0)
        c.set(WIDTH - 1, y, 0)
    return c


# ---------------------------------------------------------------- output


def image_elements(c):
    data = bytes(c.pixels)
    if len(data) % 2:
        data += b"\0"
    elements = [c.width * 8, c.height]
    for i in range(0, len(data), 2):
        value = data[i] | data[i + 1] << 8
        elements.append(value - 65536 if value >= 32768 else value)
    return elements


def number_line(value):
    sign = "-" if value < 0 else " "
    return f"{sign}{abs(value)} \r\n"


def write_data_file(path, elements):
    lines = [number_line(len(elements) - 1)] + [number_line(e) for e in elements]
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write("".join(lines).encode("ascii"))


def write_png(path, width, height, rgb_rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + \
            struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(row) for row in rgb_rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_preview(path, c, scale, whole_screen):
    palette = [tuple(round(v * 255 / 63) for v in entry) for entry in default_palette()]
    if whole_screen:
        screen = Canvas(320, 200)
        for y in range(c.height):
            for x in range(c.width):
                screen.set(102 + x, 50 + y, c.get(x, y))
        c = screen
    rows = []
    for y in range(c.height):
        row = []
        for x in range(c.width):
            row.extend(palette[c.get(x, y)] * scale)
        rows.extend([row] * scale)
    write_png(path, c.width * scale, c.height * scale, rows)


# The icon's cut: the 64 x 52 pixels of the sun and the floor below the
# letters, each pixel 4 x 4, centred on a black 256 x 256 square.
ICON_SIZE = 256
ICON_CUT = (WIDTH // 2 - 32, HORIZON - 28, 64, HEIGHT - (HORIZON - 28))
ICON_SCALE = 4


def write_icon(path, c):
    palette = [tuple(round(v * 255 / 63) for v in entry) for entry in default_palette()]
    left, top, width, height = ICON_CUT
    margin = (ICON_SIZE - width * ICON_SCALE) // 2, (ICON_SIZE - height * ICON_SCALE) // 2
    rows = [[0, 0, 0] * ICON_SIZE for _ in range(ICON_SIZE)]
    for y in range(height * ICON_SCALE):
        row = rows[margin[1] + y]
        for x in range(width * ICON_SCALE):
            at = (margin[0] + x) * 3
            row[at:at + 3] = palette[c.get(left + x // ICON_SCALE, top + y // ICON_SCALE)]
    write_png(path, ICON_SIZE, ICON_SIZE, rows)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description="Writes the title picture data file.")
    parser.add_argument("--out", default=os.path.join(root, "pxdat", "PENTRA2.DAT"))
    parser.add_argument("--preview")
    parser.add_argument("--screen", action="store_true")
    parser.add_argument("--scale", type=int, default=4)
    parser.add_argument("--icon")
    args = parser.parse_args()

    picture = draw_picture()
    assert picture.width <= 207 and picture.height <= 150
    write_data_file(args.out, image_elements(picture))
    if args.preview:
        write_preview(args.preview, picture, args.scale, args.screen)
    if args.icon:
        write_icon(args.icon, picture)
    return 0


if __name__ == "__main__":
    sys.exit(main())
