#!/usr/bin/env python3
"""Writes an 8-bit RGB PNG for the converter's tests.

  make_png.py FILE WIDTH HEIGHT ramp     a smooth ramp across: red rises,
                                         blue falls, green follows the row
  make_png.py FILE WIDTH HEIGHT grey     black to white across
"""
import struct
import sys
import zlib


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def pixel(kind, x, y, width, height):
    across = x * 255 // max(width - 1, 1)
    if kind == "grey":
        return (across, across, across)
    return (across, y * 255 // max(height - 1, 1) // 2, 255 - across)


def main(path, width, height, kind):
    width, height = int(width), int(height)
    rows = b"".join(b"\0" + bytes(v for x in range(width) for v in pixel(kind, x, y, width, height))
                    for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) +
                chunk(b"IEND", b""))


if __name__ == "__main__":
    main(*sys.argv[1:])
