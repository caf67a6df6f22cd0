#!/usr/bin/env python3
"""The frames of an animated PNG of 8-bit indexed frames, composed as a
viewer shows them (each frame drawn over the one before, no disposal).

  apng_frames.py ANIM.png count               the number of frames
  apng_frames.py ANIM.png same N SCREEN.png   frame N (1 = the first, -1 the
                                              last) has SCREEN's pixels and
                                              palette, SCREEN scaled by
                                              [SX SY] (default 1 1)
  apng_frames.py ANIM.png write N OUT.png     frame N as an indexed PNG
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_png import chunk  # noqa: E402
from screen import Screen, chunks, unfilter  # noqa: E402


def frames(path):
    width = height = 0
    palette, declared, controls, data = b"", None, [], []
    for kind, body in chunks(path):
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"PLTE":
            palette = body
        elif kind == b"acTL":
            declared = struct.unpack(">I", body[:4])[0]
        elif kind == b"fcTL":
            controls.append(struct.unpack(">IIIIIHHBB", body))
            data.append(b"")
        elif kind == b"IDAT":
            data[-1] += body
        elif kind == b"fdAT":
            data[-1] += body[4:]
    if declared != len(controls):
        sys.exit(f"{path}: acTL says {declared} frames, there are {len(controls)}")
    canvas = bytearray(width * height)
    shown = []
    for (_, w, h, x, y, _, _, dispose, blend), packed in zip(controls, data):
        if dispose != 0 or blend != 0:
            sys.exit(f"{path}: dispose {dispose}, blend {blend}")
        pixels = unfilter(zlib.decompress(packed), w, h)
        for row in range(h):
            start = (y + row) * width + x
            canvas[start:start + w] = pixels[row * w:(row + 1) * w]
        shown.append(bytearray(canvas))
    return width, height, shown, palette


def scaled(screen, sx, sy):
    """The screen's pixels, each SX wide and SY high."""
    out = bytearray()
    for y in range(screen.height):
        row = screen.pixels[y * screen.width:(y + 1) * screen.width]
        out += bytes(v for v in row for _ in range(sx)) * sy
    return out


def write_png(path, width, height, pixels, palette):
    raw = b"".join(b"\0" + pixels[y * width:(y + 1) * width] for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)) +
                chunk(b"PLTE", palette) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def main(argv):
    width, height, shown, palette = frames(argv[1])
    if argv[2] == "count":
        print(len(shown))
        return 0
    n = int(argv[3])
    frame = shown[n - 1 if n > 0 else n]
    if argv[2] == "write":
        write_png(argv[4], width, height, frame, palette)
        return 0
    screen = Screen(argv[4])
    sx, sy = (int(argv[5]), int(argv[6])) if len(argv) > 6 else (1, 1)
    if (screen.width * sx, screen.height * sy) != (width, height):
        sys.exit(f"frame {n}: {width}x{height}, the screen scaled {screen.width * sx}x{screen.height * sy}")
    if bytes(v for entry in screen.palette for v in entry) != palette:
        sys.exit(f"frame {n}: another palette")
    if scaled(screen, sx, sy) != frame:
        sys.exit(f"frame {n}: other pixels")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except ValueError as error:
        sys.exit(str(error))
