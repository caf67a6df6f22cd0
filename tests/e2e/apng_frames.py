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
import struct
import sys
import zlib


def chunks(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]:
            sys.exit(f"{path}: bad CRC in {kind}")
        yield kind, body
        pos += 12 + length


def unfilter(raw, width, height):
    rows, prev, pos = [], bytearray(width), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + width])
        pos += 1 + width
        for i in range(width):
            a = line[i - 1] if i else 0
            b, c = prev[i], prev[i - 1] if i else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return rows


def still(path):
    """(width, height, rows, palette) of a plain indexed PNG."""
    width = height = 0
    palette, idat = b"", b""
    for kind, body in chunks(path):
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
    return width, height, unfilter(zlib.decompress(idat), width, height), palette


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
    canvas = [bytearray(width) for _ in range(height)]
    shown = []
    for (_, w, h, x, y, _, _, dispose, blend), packed in zip(controls, data):
        if dispose != 0 or blend != 0:
            sys.exit(f"{path}: dispose {dispose}, blend {blend}")
        for row, line in enumerate(unfilter(zlib.decompress(packed), w, h)):
            canvas[y + row][x:x + w] = line
        shown.append([bytearray(r) for r in canvas])
    return width, height, shown, palette


def scaled(rows, sx, sy):
    out = []
    for row in rows:
        wide = bytearray(v for v in row for _ in range(sx))
        out.extend(bytearray(wide) for _ in range(sy))
    return out


def write_png(path, width, height, rows, palette):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + bytes(r) for r in rows)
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
    sw, sh, rows, screen_palette = still(argv[4])
    sx, sy = (int(argv[5]), int(argv[6])) if len(argv) > 6 else (1, 1)
    if (sw * sx, sh * sy) != (width, height):
        sys.exit(f"frame {n}: {width}x{height}, the screen scaled {sw * sx}x{sh * sy}")
    if screen_palette != palette:
        sys.exit(f"frame {n}: another palette")
    if scaled(rows, sx, sy) != frame:
        sys.exit(f"frame {n}: other pixels")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
