#!/usr/bin/env python3
"""Reads the pixel values of an 8-bit indexed PNG (a pentra2-headless screen)
and checks them against expectations.

  pngpix.py FILE at X Y                      the value at (X, Y)
  pngpix.py FILE count V X1 Y1 X2 Y2         pixels of value V in the rectangle
  pngpix.py FILE values X1 Y1 X2 Y2          "value:count" of each value there
  pngpix.py FILE dump X1 Y1 X2 Y2            the rectangle, one row per line
  pngpix.py FILE text ROW COL LEN --font F   what the 8x8 cells show
  pngpix.py FILE check --font F < LINES      every line below must hold

Check lines (rectangles inclusive; '#' starts a comment):
  px X Y V                  the pixel (X, Y) has value V
  count V X1 Y1 X2 Y2 N     N pixels of value V in the rectangle
  only V X1 Y1 X2 Y2        every pixel of the rectangle has value V
  none V X1 Y1 X2 Y2        no pixel of the rectangle has value V
  text ROW COL C |TEXT|     the cells from (ROW, COL) show TEXT in colour C
                            (C '*': any one colour per cell; blanks are
                            cells of colour 0 only)
  line X1 Y1 X2 Y2 V        every pixel of that straight line has value V
  circle X Y R V [X1 Y1 X2 Y2]
                            the outline of that circle (320x200 scale) is V
                            and the other pixels of its box (or of the
                            rectangle), the centre excepted, are not V
  outline X Y R V           every pixel of that outline on the screen is V
  ramp X1 Y1 X2 Y2 V S      column x of the rectangle all V + (steps of S
                            columns since X1), as the shade paints it
  pal I R G B               palette entry I is (R, G, B) in 8-bit levels
  same FILE2 X1 Y1 X2 Y2    the rectangle equals the one of FILE2
  flood FILE2 X Y V         the screen is FILE2 after a flood in colour V
                            from the cursor at (X, Y), with the canvas
                            frame drawn again
"""
import re
import struct
import sys
import zlib


class Screen:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise ValueError(f"{path}: not a PNG file")
        pos, idat, self.palette = 8, b"", []
        while pos < len(data):
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + length]
            pos += 12 + length
            if kind == b"IHDR":
                self.width, self.height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
                if (depth, colour_type, interlace) != (8, 3, 0):
                    raise ValueError(f"{path}: not an 8-bit indexed PNG")
            elif kind == b"PLTE":
                self.palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
            elif kind == b"IDAT":
                idat += body
        self.pixels = unfilter(zlib.decompress(idat), self.width, self.height)

    @classmethod
    def of_pixels(cls, width, height, pixels):
        """A screen of the given values, row by row, not read from a file."""
        screen = cls.__new__(cls)
        screen.width, screen.height, screen.palette = width, height, []
        screen.pixels = bytearray(pixels)
        return screen

    def at(self, x, y):
        if 0 <= x < self.width and 0 <= y < self.height:
            return self.pixels[y * self.width + x]
        return -1

    def rect(self, x1, y1, x2, y2):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                yield x, y, self.at(x, y)


def unfilter(raw, width, height):
    out = bytearray(width * height)
    prior = bytearray(width)
    pos = 0
    for y in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + width])
        pos += 1 + width
        for x in range(width):
            left = line[x - 1] if x else 0
            up = prior[x]
            corner = prior[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + pred) & 255
            elif kind != 0:
                raise ValueError(f"PNG filter type {kind}")
        out[y * width:(y + 1) * width] = line
        prior = line
    return out


def load_font(path, height=8):
    """The 8xHEIGHT glyphs of the program's font table, code -> row bytes."""
    with open(path) as f:
        source = f.read()
    table = source[source.index(f"kFont8x{height}["):]
    table = table[:table.index("};")]
    glyphs = {}
    for match in re.finditer(r"/\*\s*([0-9A-F]{2})h.*?\*/\s*\{([^}]*)\}", table):
        glyphs[int(match.group(1), 16)] = tuple(int(v, 16) for v in match.group(2).split(","))
    return glyphs


def read_cell(screen, glyphs, row, col, height=8):
    """(character, colour) of the 8xHEIGHT cell; '\ufffd' when no glyph in
    one colour matches; colour None for a blank cell."""
    x0, y0 = 8 * (col - 1), height * (row - 1)
    colours = {v for _, _, v in screen.rect(x0, y0, x0 + 7, y0 + height - 1)} - {0}
    if not colours:
        return " ", None
    if len(colours) > 1:
        return "\ufffd", sorted(colours)
    bits = tuple(sum(128 >> dx for dx in range(8) if screen.at(x0 + dx, y0 + dy)) for dy in range(height))
    codes = [c for c, g in glyphs.items() if g == bits]
    printable = [c for c in codes if 32 < c < 127]
    code = (printable or codes or [None])[0]
    return ("\ufffd" if code is None else chr(code)), colours.pop()


def line_pixels(x1, y1, x2, y2):
    """The pixels of an on-screen line: the minor coordinate moves on once
    the exact line lies a quarter pixel past the current one."""
    if x1 > x2:
        x1, y1, x2, y2 = x2, y2, x1, y1
    dx, n = x2 - x1, abs(y2 - y1)
    s = 1 if y2 >= y1 else -1
    if dx == 0:
        return [(x1, y) for y in range(min(y1, y2), max(y1, y2) + 1)]
    if n < dx:
        return [(x1 + i, y1 + s * ((4 * i * n + 3 * dx) // (4 * dx))) for i in range(dx + 1)]
    return [(x1 + (4 * j * dx + 3 * n) // (4 * n), y1 + s * j) for j in range(n + 1)]


def circle_pixels(cx, cy, r):
    def scale(v):
        return (v * 213 + 128) // 256

    points, x, y, d = set(), r, 0, 1 - r
    while True:
        for px, py in ((x, scale(y)), (y, scale(x))):
            for sx in (1, -1):
                for sy in (1, -1):
                    points.add((cx + sx * px, cy + sy * py))
        if y >= x:
            return points
        if d >= 0:
            d, x = d - 2 * x + 2, x - 1
        d, y = d + 2 * y + 3, y + 1


def flooded(before, cx, cy, colour):
    """The pixels of `before` after the column flood from (cx, cy): each
    column over its background run through the start row, going right while
    the start row is background; then the frame drawn again."""
    pixels = bytearray(before.pixels)

    def at(x, y):
        return pixels[y * before.width + x] if 0 <= x < before.width and 0 <= y < before.height else -1

    def put(x, y, v):
        if 0 <= x < before.width and 0 <= y < before.height:
            pixels[y * before.width + x] = v % 256

    put(cx, cy, 0)
    x = cx
    while True:
        y = cy - 1
        while at(x, y) in (0, 16):
            y -= 1
        y += 1
        while at(x, y) in (0, 16):
            put(x, y, colour)
            y += 1
        x += 1
        if at(x, cy) not in (0, 16):
            break
    for fx, fy in (line_pixels(5, 25, 314, 25) + line_pixels(314, 25, 314, 165) +
                   line_pixels(314, 165, 5, 165) + line_pixels(5, 165, 5, 25)):
        put(fx, fy, 3)
    return pixels


def count_of(screen, v, x1, y1, x2, y2):
    return sum(1 for _, _, p in screen.rect(x1, y1, x2, y2) if p == v)


def first_bad(pixels, ok):
    bad = [(x, y, v) for x, y, v in pixels if not ok(x, y, v)]
    return "" if not bad else f"{len(bad)} wrong, first ({bad[0][0]},{bad[0][1]}) = {bad[0][2]}"


def check_line(screen, glyphs, words, raw):
    """An empty string when the expectation holds, else what was found."""
    kind, args = words[0], words[1:]
    if kind == "px":
        x, y, v = map(int, args)
        return "" if screen.at(x, y) == v else f"found {screen.at(x, y)}"
    if kind == "count":
        v, x1, y1, x2, y2, n = map(int, args)
        found = count_of(screen, v, x1, y1, x2, y2)
        return "" if found == n else f"found {found}"
    if kind in ("only", "none"):
        v, x1, y1, x2, y2 = map(int, args)
        want = kind == "only"
        return first_bad(screen.rect(x1, y1, x2, y2), lambda x, y, p: (p == v) == want)
    if kind == "text":
        row, col = int(args[0]), int(args[1])
        colour = None if args[2] == "*" else int(args[2])
        text = raw[raw.index("|") + 1:raw.rindex("|")]
        shown, wrong = "", []
        for i, ch in enumerate(text):
            got, got_colour = read_cell(screen, glyphs, row, col + i)
            shown += got
            if got == ch and ch != " " and colour is not None and got_colour != colour:
                wrong.append(f"col {col + i} colour {got_colour}")
        if shown != text:
            return f"shows |{shown}|"
        return ", ".join(wrong)
    if kind == "line":
        x1, y1, x2, y2, v = map(int, args)
        return first_bad(((x, y, screen.at(x, y)) for x, y in line_pixels(x1, y1, x2, y2)),
                         lambda x, y, p: p == v)
    if kind in ("circle", "outline"):
        cx, cy, r, v = map(int, args[:4])
        outline = circle_pixels(cx, cy, r)
        on_screen = [(x, y) for x, y in outline if screen.at(x, y) != -1]
        problem = first_bad(((x, y, screen.at(x, y)) for x, y in on_screen), lambda x, y, p: p == v)
        if problem or kind == "outline":
            return problem and "outline: " + problem
        ys = [y for _, y in outline]
        area = tuple(map(int, args[4:8])) if len(args) == 8 else (cx - r, min(ys), cx + r, max(ys))
        box = screen.rect(*area)
        return first_bad(box, lambda x, y, p: (x, y) in outline or (x, y) == (cx, cy) or p != v)
    if kind == "ramp":
        x1, y1, x2, y2, v, s = (float(a) for a in args)
        x1, y1, x2, y2 = int(x1), int(y1), int(x2), int(y2)

        def shade(x):
            colour, count = v, 0
            for _ in range(x - x1 + 1):
                count += 1
                if count > s:
                    colour, count = colour + 1, 1
            return int(colour) % 256

        colours = {x: shade(x) for x in range(x1, x2 + 1)}
        return first_bad(screen.rect(x1, y1, x2, y2), lambda x, y, p: p == colours[x])
    if kind == "pal":
        i, rgb = int(args[0]), tuple(map(int, args[1:4]))
        return "" if screen.palette[i] == rgb else f"found {screen.palette[i]}"
    if kind == "flood":
        want = flooded(Screen(args[0]), *map(int, args[1:4]))
        return first_bad(screen.rect(0, 0, screen.width - 1, screen.height - 1),
                         lambda x, y, p: p == want[y * screen.width + x])
    if kind == "same":
        other = Screen(args[0])
        x1, y1, x2, y2 = map(int, args[1:5])
        return first_bad(screen.rect(x1, y1, x2, y2), lambda x, y, p: p == other.at(x, y))
    raise ValueError(f"unknown check {kind!r}")


def font_argument(argv):
    if "--font" in argv:
        return load_font(argv[argv.index("--font") + 1])
    return {}


def main(argv):
    screen = Screen(argv[1])
    command, args = argv[2], argv[3:]
    glyphs = font_argument(argv)
    if command == "at":
        print(screen.at(int(args[0]), int(args[1])))
    elif command == "count":
        print(count_of(screen, *map(int, args[:5])))
    elif command == "values":
        found = {}
        for _, _, v in screen.rect(*map(int, args[:4])):
            found[v] = found.get(v, 0) + 1
        print(" ".join(f"{v}:{n}" for v, n in sorted(found.items())))
    elif command == "dump":
        x1, y1, x2, y2 = map(int, args[:4])
        for y in range(y1, y2 + 1):
            print(" ".join(f"{screen.at(x, y):3}" for x in range(x1, x2 + 1)))
    elif command == "text":
        row, col, length = map(int, args[:3])
        print("".join(read_cell(screen, glyphs, row, col + i)[0] for i in range(length)))
    elif command == "check":
        failures = 0
        for number, raw in enumerate(sys.stdin, 1):
            raw = raw.rstrip("\n")
            words = raw.split("#")[0].split() if "|" not in raw else raw.split()
            if not words:
                continue
            problem = check_line(screen, glyphs, words, raw)
            if problem:
                failures += 1
                print(f"{argv[1]}: line {number}: {raw.strip()}: {problem}")
        return 1 if failures else 0
    else:
        raise ValueError(f"unknown command {command!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
