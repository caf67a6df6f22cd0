#!/usr/bin/env python3
"""Compares what the window shows (a PPM of it, as ImageMagick's
`import -window ID ppm:FILE` writes) with another capture or with the
screen PNG (F12, --screen) scaled as the window draws it: the largest 4:3
box, the screen enlarged by the smallest whole factor that covers it, then
filtered linearly down to the box (sampled at pixel centres, edges clamped),
black around it.

  diff A.ppm B.ppm                 "max M differing N of T": the largest
                                   channel difference and how many pixels differ
  reference SCREEN.png W H OUT.ppm the screen scaled into a W x H window
  against SCREEN.png CAPTURE.ppm   diff of the capture and the screen's reference
  best CAPTURE.ppm SCREEN.png...   the screen whose reference is nearest to
                                   the capture, then its diff (for the title,
                                   which changes every frame)
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen import Screen  # noqa: E402


def read_ppm(path):
    """(width, height, bytes of RGB) of a binary PPM."""
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]


def write_ppm(path, width, height, rgb):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(rgb)


def box_of(out_w, out_h):
    w, h = out_w, out_h
    if out_w * 3 > out_h * 4:
        w = (out_h * 4 + 1) // 3
    else:
        h = (out_w * 3 + 2) // 4
    return (out_w - w) // 2, (out_h - h) // 2, w, h


def samples(source, shown, factor):
    """For each shown pixel: (screen pixel, its weight, next pixel, its weight)."""
    texels = source * factor
    taps = []
    for i in range(shown):
        at = (i + 0.5) * texels / shown - 0.5
        below = math.floor(at)
        left = min(max(below, 0), texels - 1)
        right = min(max(below + 1, 0), texels - 1)
        taps.append((left // factor, 1 - (at - below), right // factor, at - below))
    return taps


def reference(screen, out_w, out_h):
    """RGB bytes of the screen scaled into an out_w x out_h window."""
    x0, y0, w, h = box_of(out_w, out_h)
    factor = max(1, math.ceil(max(w / screen.width, h / screen.height)))
    columns = samples(screen.width, w, factor)
    rows = samples(screen.height, h, factor)
    palette = screen.palette + [(0, 0, 0)] * (256 - len(screen.palette))
    # Each screen row widened without rounding, per channel.
    widened = []
    for y in range(screen.height):
        line = screen.pixels[y * screen.width:(y + 1) * screen.width]
        out = []
        for a, wa, b, wb in columns:
            ca, cb = palette[line[a]], palette[line[b]]
            out.append((ca[0] * wa + cb[0] * wb, ca[1] * wa + cb[1] * wb, ca[2] * wa + cb[2] * wb))
        widened.append(out)
    rgb = bytearray(out_w * out_h * 3)
    for y, (a, wa, b, wb) in enumerate(rows):
        ra, rb = widened[a], widened[b]
        pos = ((y0 + y) * out_w + x0) * 3
        for x in range(w):
            pa, pb = ra[x], rb[x]
            rgb[pos] = int(pa[0] * wa + pb[0] * wb + 0.5)
            rgb[pos + 1] = int(pa[1] * wa + pb[1] * wb + 0.5)
            rgb[pos + 2] = int(pa[2] * wa + pb[2] * wb + 0.5)
            pos += 3
    return bytes(rgb)


def difference(a, b):
    """(largest channel difference, pixels that differ) of two RGB byte strings."""
    if a == b:
        return 0, 0
    largest, differing = 0, 0
    for i in range(0, len(a), 3):
        d = max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2]))
        if d:
            differing += 1
            largest = max(largest, d)
    return largest, differing


def say(largest, differing, total):
    print(f"max {largest} differing {differing} of {total}")


def diff(args):
    wa, ha, a = read_ppm(args[0])
    wb, hb, b = read_ppm(args[1])
    if (wa, ha) != (wb, hb):
        sys.exit(f"sizes differ: {wa}x{ha} and {wb}x{hb}")
    say(*difference(a, b), wa * ha)


def make_reference(args):
    write_ppm(args[3], int(args[1]), int(args[2]), reference(Screen(args[0]), int(args[1]), int(args[2])))


def against(args):
    w, h, shown = read_ppm(args[1])
    say(*difference(shown, reference(Screen(args[0]), w, h)), w * h)


def best(args):
    w, h, shown = read_ppm(args[0])
    x0, y0, bw, bh = box_of(w, h)

    # A quick likeness first: the capture at the middle of each screen pixel.
    def likeness(screen):
        palette = screen.palette + [(0, 0, 0)] * (256 - len(screen.palette))
        total = 0
        for sy in range(0, screen.height, 2):
            y = y0 + int((sy + 0.5) * bh / screen.height)
            for sx in range(0, screen.width, 2):
                x = x0 + int((sx + 0.5) * bw / screen.width)
                c, pos = palette[screen.pixels[sy * screen.width + sx]], (y * w + x) * 3
                total += abs(c[0] - shown[pos]) + abs(c[1] - shown[pos + 1]) + abs(c[2] - shown[pos + 2])
        return total

    screens = [(likeness(Screen(path)), path) for path in args[1:]]
    path = min(screens)[1]
    print(os.path.basename(path), end=" ")
    say(*difference(shown, reference(Screen(path), w, h)), w * h)


def main():
    commands = {"diff": (diff, 2), "reference": (make_reference, 4), "against": (against, 2), "best": (best, None)}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    run, count = commands[sys.argv[1]]
    args = sys.argv[2:]
    if (count is not None and len(args) != count) or (count is None and len(args) < 2):
        sys.exit(__doc__)
    run(args)


if __name__ == "__main__":
    main()
