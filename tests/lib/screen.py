#!/usr/bin/env python3
"""Reads the screens pentra2-headless writes (8-bit indexed PNGs, the value
of each pixel its colour index) and picture files (four bounds, then one
colour per interior pixel, row by row, each line a number, a blank and
CR LF), and checks them. Exit status 0 when a check holds, 1 with a message.

  check PNG [--font F] < LINES      every check line below holds for PNG
  header PNG                        "WIDTH HEIGHT DEPTH COLOUR_TYPE PALETTE_ENTRIES"
  size PNG                          "WIDTH HEIGHT"
  pixel PNG X Y                     the colour index at (X, Y)
  count PNG X0 Y0 X1 Y1 COLOUR      pixels of COLOUR in the box
  histogram PNG X0 Y0 X1 Y1         "COLOUR:COUNT ..." of the box
  same PNG PNG                      the two screens have the same pixels
  text PNG FONT ROW [COLOUR]        the characters shown on a text row (8x8
      cells at 320x200, 8x16 at 640x480; FONT is the program's font table
      src/device/font_data.cpp), in COLOUR only if given; "?" for a cell
      that shows no glyph of one colour
  listing PNG FONT                  the entries of the Load listing screen, one
      per line between bars, then the free-space line
  write-picture FILE MINX MAXX MINY MAXY PATTERN
      writes a picture file; PATTERN is "solid:C", "values:V,V,..." or "xy"
      (colour (x * 7 + y * 3) % 200 + 32 for each interior pixel)
  saved-matches FILE SNAP [--xor ROW COL C] [--fill X0 Y0 X1 Y1 C] [--ignore X0 Y0 X1 Y1]...
      the pixel lines of FILE are the interior pixels of SNAP row by row,
      -1 off the screen; the options change the expectation in order:
      --xor undoes a line-entry cursor in a mode-13h text cell, --fill
      paints a box, --ignore leaves a box out
  loaded-matches FILE SCREEN BLANK  SCREEN shows the picture inside its
      rectangle and the empty editor screen BLANK everywhere else
  menu-over FILE SCREEN BLANK       the text of BLANK is printed over the
      picture cell by cell and the canvas frame drawn over it
  file-histogram FILE X0 Y0 X1 Y1   "COLOUR:COUNT ..." of the file's pixels in the box
  file-text FILE FONT ROW           the text of a row of the mode-13h pixels
      a picture file holds (cells the file does not cover count as blank)

Check lines (rectangles inclusive; '#' starts a comment):
  px X Y V                  the pixel (X, Y) has value V
  count V X1 Y1 X2 Y2 N     N pixels of value V in the rectangle
  only V X1 Y1 X2 Y2        every pixel of the rectangle has value V
  none V X1 Y1 X2 Y2        no pixel of the rectangle has value V
  text ROW COL C |TEXT|     the cells from (ROW, COL) show TEXT in colour C
                            (C '*': any one colour per cell; blanks are
                            cells of colour 0 only)
  circle X Y R V [X1 Y1 X2 Y2]
                            the outline of that circle (320x200 scale) is V
                            and the other pixels of its box (or of the
                            rectangle), the centre excepted, are not V
  outline X Y R V           every pixel of that outline on the screen is V
  ramp X1 Y1 X2 Y2 V W      the columns of the rectangle in runs of W, the
                            first run V, each next run one colour higher
  pal I R G B               palette entry I is (R, G, B) in 8-bit levels
  same FILE2 X1 Y1 X2 Y2    the rectangle equals the one of FILE2
  flood FILE2 X Y V         the screen is FILE2 after a flood in colour V
                            from the cursor at (X, Y), with the canvas
                            frame drawn again
"""
import math
import re
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
BACKGROUND = (0, 16)


def chunks(path):
    """(kind, body) of each chunk of a PNG file, each CRC checked."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != PNG_SIGNATURE:
        raise ValueError(f"{path}: not a PNG file")
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]:
            raise ValueError(f"{path}: bad CRC in {kind}")
        yield kind, body
        pos += 12 + length


class Screen:
    def __init__(self, path):
        idat, self.palette = b"", []
        for kind, body in chunks(path):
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
        """The value at (x, y), -1 off the screen."""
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


# Text cells.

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


def cell_height(screen):
    return 16 if screen.height == 480 else 8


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


def row_text(screen, glyphs, row, colour):
    """The characters of a text row, "?" for a cell of no glyph (or not in
    COLOUR when given), trailing blanks left off."""
    text = ""
    for col in range(1, screen.width // 8 + 1):
        got, got_colour = read_cell(screen, glyphs, row, col, cell_height(screen))
        if got_colour is None:
            text += " "
        elif (colour is not None and got_colour != colour) or got == "\ufffd":
            text += "?"
        else:
            text += got
    return text.rstrip()


def cells(screen):
    """The 8x8 cells of a mode-13h screen as (row, col) -> tuple of pixels."""
    return {(r, c): tuple(v for _, _, v in screen.rect(8 * c, 8 * r, 8 * c + 7, 8 * r + 7))
            for r in range(screen.height // 8) for c in range(screen.width // 8)}


# Shapes: what a shape must look like, not how the program draws it.

def squeeze(dy):
    """A vertical offset on the 320x200 screen: 213/256 of it, rounded half up."""
    return math.floor(dy * 213 / 256 + 0.5)


def circle_outline(cx, cy, r):
    """The outline the slow way: for each row offset dy of the first
    octant the column offset nearest the exact circle, sqrt(r^2 - dy^2);
    mirrored into all eight octants, vertical offsets squeezed."""
    points = set()
    for dy in range(r + 1):
        dx = round(math.sqrt(r * r - dy * dy))
        if dy > dx:
            break
        for a, b in ((dx, dy), (dy, dx)):
            for sx in (1, -1):
                for sy in (1, -1):
                    points.add((cx + sx * a, cy + sy * squeeze(b)))
    return points


def on_frame(x, y):
    """A pixel of the canvas frame from (5, 25) to (314, 165)."""
    return (x in (5, 314) and 25 <= y <= 165) or (y in (25, 165) and 5 <= x <= 314)


def flood_problem(after, before, cx, cy, v):
    """What breaks the flood rule in AFTER, "" if nothing. The rule, on
    BEFORE with the cursor pixel (cx, cy) cleared first: the changed columns
    are cx, cx + 1, ... up to the last column whose row cy is background;
    in each of them exactly the whole background run through row cy turned
    V; the canvas frame shows colour 3 again; nothing else changed."""
    if v % 256 in BACKGROUND:
        raise ValueError("a flood in a background colour changes nothing to check")
    start = Screen.of_pixels(before.width, before.height, before.pixels)
    start.pixels[cy * start.width + cx] = 0

    def background(x, y):
        return start.at(x, y) in BACKGROUND

    changed = {}
    for x, y, p in after.rect(0, 0, after.width - 1, after.height - 1):
        if on_frame(x, y) and p != 3:
            return f"frame pixel ({x},{y}) = {p}"
        if p == start.at(x, y):
            continue
        if not background(x, y) or (p != v % 256 and not on_frame(x, y)):
            return f"({x},{y}) was {start.at(x, y)}, is {p}"
        changed.setdefault(x, []).append(y)
    columns = sorted(changed)
    if columns != list(range(cx, cx + len(columns))):
        return f"changed columns {columns[:3]}..{columns[-3:]}, expected a run from {cx}"
    for x in columns:
        top, bottom = changed[x][0], changed[x][-1]
        if changed[x] != list(range(top, bottom + 1)) or not top <= cy <= bottom:
            return f"column {x}: the painted pixels are not one run through row {cy}"
        if background(x, top - 1) or background(x, bottom + 1):
            return f"column {x}: the run {top}..{bottom} stops short of its background"
    if background(cx + len(columns), cy):
        return f"stopped before column {cx + len(columns)}, background at row {cy}"
    return ""


# Picture files.

def read_picture(path):
    """The numbers of a picture file written by the program: one per CR LF line."""
    with open(path, "rb") as f:
        text = f.read().decode("ascii")
    if not text.endswith("\r\n"):
        fail(f"{path}: does not end in CR LF")
    return [float(line) for line in text[:-2].split("\r\n")]


def interior(min_x, max_x, min_y, max_y):
    """The pixels strictly inside whole-number bounds, row by row: the
    order of a picture file's pixel lines."""
    if any(v != int(v) for v in (min_x, max_x, min_y, max_y)):
        fail(f"bounds {min_x} {max_x} {min_y} {max_y}: only whole numbers are checked here")
    return [(x, y) for y in range(int(min_y) + 1, int(max_y)) for x in range(int(min_x) + 1, int(max_x))]


def picture_pixels(path):
    """{(x, y): value} of a picture file that holds one value per interior pixel."""
    values = read_picture(path)
    positions = interior(*values[:4])
    if len(values) - 4 != len(positions):
        fail(f"{path}: {len(values) - 4} pixel lines for an interior of {len(positions)}")
    return dict(zip(positions, values[4:]))


def number_text(v):
    text = str(int(v)) if v == int(v) else repr(v)
    return (" " + text if v >= 0 else text) + " \r\n"


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def report(wrong, what="pixels differ"):
    if wrong:
        fail(f"{len(wrong)} {what}, first: " + "; ".join(wrong[:8]))


# Check lines.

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
    if kind in ("circle", "outline"):
        cx, cy, r, v = map(int, args[:4])
        outline = circle_outline(cx, cy, r)
        on_screen = [(x, y) for x, y in outline if screen.at(x, y) != -1]
        problem = first_bad(((x, y, screen.at(x, y)) for x, y in on_screen), lambda x, y, p: p == v)
        if problem or kind == "outline":
            return problem and "outline: " + problem
        ys = [y for _, y in outline]
        area = tuple(map(int, args[4:8])) if len(args) == 8 else (cx - r, min(ys), cx + r, max(ys))
        return first_bad(screen.rect(*area), lambda x, y, p: (x, y) in outline or (x, y) == (cx, cy) or p != v)
    if kind == "ramp":
        x1, y1, x2, y2, v, w = map(int, args)
        return first_bad(screen.rect(x1, y1, x2, y2), lambda x, y, p: p == (v + (x - x1) // w) % 256)
    if kind == "pal":
        i, rgb = int(args[0]), tuple(map(int, args[1:4]))
        return "" if screen.palette[i] == rgb else f"found {screen.palette[i]}"
    if kind == "flood":
        return flood_problem(screen, Screen(args[0]), *map(int, args[1:4]))
    if kind == "same":
        other = Screen(args[0])
        x1, y1, x2, y2 = map(int, args[1:5])
        return first_bad(screen.rect(x1, y1, x2, y2), lambda x, y, p: p == other.at(x, y))
    raise ValueError(f"unknown check {kind!r}")


def check(args):
    screen = Screen(args[0])
    glyphs = load_font(args[args.index("--font") + 1]) if "--font" in args else {}
    failures = 0
    for number, raw in enumerate(sys.stdin, 1):
        raw = raw.rstrip("\n")
        words = raw.split("#")[0].split() if "|" not in raw else raw.split()
        if not words:
            continue
        problem = check_line(screen, glyphs, words, raw)
        if problem:
            failures += 1
            print(f"{args[0]}: line {number}: {raw.strip()}: {problem}")
    sys.exit(1 if failures else 0)


# Commands on screens.

def header(args):
    """The image header and the palette size, read without decoding the pixels."""
    found, entries = None, 0
    for kind, body in chunks(args[0]):
        if kind == b"IHDR":
            found = struct.unpack(">IIBB", body[:10])
        elif kind == b"PLTE":
            entries = len(body) // 3
    print(*found, entries)


def box(args):
    x0, y0, x1, y1 = (int(a) for a in args[1:5])
    return [v for _, _, v in Screen(args[0]).rect(x0, y0, x1, y1)]


def size(args):
    screen = Screen(args[0])
    print(screen.width, screen.height)


def pixel(args):
    print(Screen(args[0]).at(int(args[1]), int(args[2])))


def count(args):
    print(sum(1 for v in box(args) if v == int(args[5])))


def histogram_text(values):
    counts = {}
    for v in values:
        counts[v] = counts.get(v, 0) + 1
    return " ".join(f"{k:g}:{counts[k]}" for k in sorted(counts))


def histogram(args):
    print(histogram_text(box(args)))


def same_pixels(args):
    a, b = Screen(args[0]), Screen(args[1])
    if (a.width, a.height) != (b.width, b.height) or a.pixels != b.pixels:
        fail(f"{args[0]} and {args[1]} differ")


def text_of(args):
    screen = Screen(args[0])
    colour = int(args[3]) if len(args) > 3 else None
    print(row_text(screen, load_font(args[1], cell_height(screen)), int(args[2]), colour))


def listing(args):
    """The entries of the Load listing, one per line between bars, then the
    free-space line."""
    screen = Screen(args[0])
    glyphs = load_font(args[1], cell_height(screen))
    row = 2
    while not (text := row_text(screen, glyphs, row, None)).endswith(" Bytes free"):
        padded = text.ljust(72)
        for i in range(0, 72, 18):
            if padded[i:i + 18].strip():
                print(f"|{padded[i:i + 18]}|")
        if text == "":
            print("(empty line)")
        row += 1
        if row > 18:
            fail("no free-space line")
    print(text)


# Commands on picture files.

def write_picture(args):
    path = args[0]
    bounds = [float(a) for a in args[1:5]]
    pattern = args[5]
    lines = [number_text(v) for v in bounds]
    if pattern.startswith("values:"):
        lines += [number_text(float(v)) for v in pattern[7:].split(",")]
    else:
        for x, y in interior(*bounds):
            lines.append(number_text(int(pattern[6:]) if pattern.startswith("solid:") else (x * 7 + y * 3) % 200 + 32))
    with open(path, "wb") as f:
        f.write("".join(lines).encode("ascii"))


def saved_matches(args):
    picture, screen = args[0], Screen(args[1])
    width, height = screen.width, screen.height
    expected = [list(screen.pixels[y * width:(y + 1) * width]) for y in range(height)]
    ignored = set()
    rest = args[2:]
    while rest:
        option = rest[0]
        if option == "--xor":
            row, col, colour = (int(a) for a in rest[1:4])
            for y in range(8 * (row - 1), 8 * row):
                for x in range(8 * (col - 1), 8 * col):
                    expected[y][x] ^= colour
            rest = rest[4:]
        elif option in ("--fill", "--ignore"):
            x0, y0, x1, y1 = (int(a) for a in rest[1:5])
            for y in range(y0, y1 + 1):
                for x in range(x0, x1 + 1):
                    if option == "--ignore":
                        ignored.add((x, y))
                    else:
                        expected[y][x] = int(rest[5])
            rest = rest[6:] if option == "--fill" else rest[5:]
        else:
            fail(f"unknown option {option}")
    wrong = []
    for (x, y), v in picture_pixels(picture).items():
        if (x, y) in ignored:
            continue
        want = expected[y][x] if 0 <= x < width and 0 <= y < height else -1
        if v != want:
            wrong.append(f"({x},{y}) file {v:g} screen {want}")
    report(wrong)


def loaded_matches(args):
    """SCREEN shows the picture inside its rectangle and BLANK (the editor
    screen with nothing drawn) everywhere else."""
    drawn, screen, blank = picture_pixels(args[0]), Screen(args[1]), Screen(args[2])
    wrong = []
    for x, y, v in screen.rect(0, 0, screen.width - 1, screen.height - 1):
        want = int(drawn[(x, y)]) % 256 if (x, y) in drawn else blank.at(x, y)
        if v != want:
            wrong.append(f"({x},{y}) screen {v} expected {want}")
    report(wrong)


def menu_over(args):
    """SCREEN shows the picture with the editor screen of BLANK printed over
    it: every text cell of BLANK replaces the picture's cell (a blank cell
    makes it black), the canvas frame of colour 3 is drawn over the rest."""
    drawn, screen, blank = picture_pixels(args[0]), Screen(args[1]), Screen(args[2])
    screen_cells = cells(screen)
    blank_cells = cells(blank)
    text_rows = set()
    text_cells = set()
    for (r, c) in screen_cells:
        if any(v != 0 and not on_frame(x, y) for x, y, v in blank.rect(8 * c, 8 * r, 8 * c + 7, 8 * r + 7)):
            text_cells.add((r, c))
            text_rows.add(r)
    wrong = []
    for (r, c), cell in screen_cells.items():
        if (r, c) in text_cells:
            if cell != blank_cells[(r, c)]:
                wrong.append(f"text cell ({r + 1},{c + 1}) differs from the editor screen")
            continue
        if r in text_rows and not any(cell):
            continue  # a blank printed over the picture
        for i, v in enumerate(cell):
            x, y = 8 * c + i % 8, 8 * r + i // 8
            want = 3 if on_frame(x, y) else int(drawn.get((x, y), 0)) % 256
            if v != want:
                wrong.append(f"({x},{y}) screen {v} expected {want}")
    if not text_cells:
        fail("no text of the editor screen found")
    report(wrong, "differences")


def file_histogram(args):
    """Colour:count of the pixel lines of a picture file whose positions lie in the box."""
    x0, y0, x1, y1 = (int(a) for a in args[1:5])
    print(histogram_text(v for (x, y), v in picture_pixels(args[0]).items() if x0 <= x <= x1 and y0 <= y <= y1))


def file_text(args):
    pixels = bytearray(320 * 200)
    for (x, y), v in picture_pixels(args[0]).items():
        if 0 <= x < 320 and 0 <= y < 200:
            pixels[y * 320 + x] = int(v) % 256
    print(row_text(Screen.of_pixels(320, 200, pixels), load_font(args[1]), int(args[2]), None))


COMMANDS = {
    "check": check,
    "header": header,
    "size": size,
    "pixel": pixel,
    "count": count,
    "histogram": histogram,
    "same": same_pixels,
    "text": text_of,
    "listing": listing,
    "write-picture": write_picture,
    "saved-matches": saved_matches,
    "loaded-matches": loaded_matches,
    "menu-over": menu_over,
    "file-histogram": file_histogram,
    "file-text": file_text,
}


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command not in COMMANDS:
        fail(f"unknown command {command}")
    COMMANDS[command](args)


if __name__ == "__main__":
    main()
