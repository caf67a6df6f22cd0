#!/usr/bin/env python3
"""Draws the fonts of src/device/font_data.cpp as 16x16 glyph grids in PNG files.

Usage: tools/show_font.py OUT_PREFIX [font_data.cpp] [--joined]
writes OUT_PREFIX-8x8.png and OUT_PREFIX-8x16.png. Cells are separated by a grey
line unless --joined is given, which packs them edge to edge (to see box
characters meet).
"""

import os
import re
import struct
import sys
import zlib

SCALE = 3


def read_tables(path):
    text = open(path, encoding="ascii").read()
    tables = {}
    for name in ("kFont8x8", "kFont8x16"):
        body = re.search(name + r"\[256\]\[(\d+)\] = \{(.*?)\n\};", text, re.S)
        rows = int(body.group(1))
        values = [int(v, 16) for v in re.findall(r"0x([0-9A-F]{2})", body.group(2))]
        assert len(values) == 256 * rows, name
        tables[name] = [values[i * rows:(i + 1) * rows] for i in range(256)]
    return tables


def write_png(path, width, height, pixels):
    """pixels: rows of grey levels 0..255."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(row) for row in pixels)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def render(font, rows, gap):
    cell_w, cell_h = 8 + gap, rows + gap
    width, height = 16 * cell_w * SCALE, 16 * cell_h * SCALE
    pixels = [[96] * width for _ in range(height)]
    for code, glyph in enumerate(font):
        gx, gy = (code % 16) * cell_w, (code // 16) * cell_h
        for y in range(rows):
            for x in range(8):
                level = 255 if glyph[y] & (0x80 >> x) else 0
                for sy in range(SCALE):
                    line = pixels[(gy + y) * SCALE + sy]
                    start = (gx + x) * SCALE
                    line[start:start + SCALE] = [level] * SCALE
    return width, height, pixels


def main():
    args = [a for a in sys.argv[1:] if a != "--joined"]
    gap = 0 if "--joined" in sys.argv else 1
    prefix = args[0]
    source = args[1] if len(args) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src", "device", "font_data.cpp")
    tables = read_tables(source)
    for name, rows in (("kFont8x8", 8), ("kFont8x16", 16)):
        write_png(f"{prefix}-8x{rows}.png", *render(tables[name], rows, gap))


if __name__ == "__main__":
    main()
