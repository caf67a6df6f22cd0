#!/usr/bin/env python3
"""Screens and picture files for the storage tests.

Reads the 8-bit indexed PNGs that pentra2-headless writes (the value of each
pixel is its colour index) and picture files (four bounds, then one colour per
interior pixel, each line a number, a blank and CR LF), and compares them.

  size PNG                          "WIDTH HEIGHT"
  pixel PNG X Y                     the colour index at (X, Y)
  count PNG X0 Y0 X1 Y1 COLOUR      pixels of COLOUR in the box
  histogram PNG X0 Y0 X1 Y1         "COLOUR:COUNT ..." of the box
  same PNG PNG                      the two screens have the same pixels
  write-picture FILE MINX MAXX MINY MAXY PATTERN
      writes a picture file; PATTERN is "solid:C", "values:V,V,..." or "xy"
      (colour (x * 7 + y * 3) % 200 + 32 for each interior pixel)
  file-histogram FILE X0 Y0 X1 Y1   "COLOUR:COUNT ..." of the file's pixels in the box
  saved-matches FILE SNAP [--xor ROW COL C] [--fill X0 Y0 X1 Y1 C] [--ignore X0 Y0 X1 Y1]...
      the pixel lines of FILE are the pixels of SNAP at the positions the
      writer walks, -1 off the screen; the options change the expectation in
      order: --xor undoes a line-entry cursor in a mode-13h text cell, --fill
      paints a box, --ignore leaves a box out
  loaded-matches FILE SCREEN BLANK  SCREEN shows the picture inside its
      rectangle and the empty editor screen BLANK everywhere else
  menu-over FILE SCREEN BLANK       the text of BLANK is printed over the
      picture cell by cell and the canvas frame drawn over it
  text PNG FONT ROW [COLOUR]        the characters shown on a text row (8x8
      cells at 320x200, 8x16 at 640x480; FONT is the program's font table
      src/device/font_data.cpp), in COLOUR only if given; "?" for a cell
      that shows no glyph of one colour
  listing PNG FONT                  the entries of the Load listing screen, one
      per line between bars, then the free-space line
  file-text FILE FONT ROW           the same for the mode-13h pixels a
      picture file holds (cells the file does not cover count as blank)
Exit status 0 when a check holds, 1 with a message on standard error.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos = 8
    idat = b""
    width = height = None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour_type != 3 or interlace != 0:
                raise SystemExit(f"{path}: not an 8-bit indexed PNG")
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    rows = []
    previous = bytearray(width)
    stride = width + 1
    for y in range(height):
        kind = raw[y * stride]
        line = bytearray(raw[y * stride + 1:(y + 1) * stride])
        for x in range(width):
            left = line[x - 1] if x > 0 else 0
            up = previous[x]
            up_left = previous[x - 1] if x > 0 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else up_left
                line[x] = (line[x] + pred) & 255
            elif kind != 0:
                raise SystemExit(f"{path}: filter type {kind}")
        rows.append(line)
        previous = line
    return width, height, rows


def read_picture(path):
    """The numbers of a picture file written by the program: one per CR LF line."""
    with open(path, "rb") as f:
        text = f.read().decode("ascii")
    if not text.endswith("\r\n"):
        raise SystemExit(f"{path}: does not end in CR LF")
    return [float(line) for line in text[:-2].split("\r\n")]


def walk(min_x, max_x, min_y, count):
    """The positions the writer and the reader take, count of them."""
    px, py = min_x, min_y + 1
    for _ in range(count):
        px += 1
        if px > max_x - 1:
            py += 1
            px = min_x + 1
        yield px, py


def number_text(v):
    text = str(int(v)) if v == int(v) else repr(v)
    return (" " + text if v >= 0 else text) + " \r\n"


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def cells(width, height, rows):
    """The 8x8 cells of a mode-13h screen as (row, col) -> tuple of pixels."""
    return {(r, c): tuple(rows[y][x] for y in range(8 * r, 8 * r + 8) for x in range(8 * c, 8 * c + 8))
            for r in range(height // 8) for c in range(width // 8)}


def picture_positions(picture):
    """Bounds and {(x, y): value} for the pixel lines of a picture file, in
    the order of the walk (a later value at the same position wins)."""
    values = read_picture(picture)
    min_x, max_x, min_y, max_y = values[:4]
    drawn = {}
    for (px, py), v in zip(walk(min_x, max_x, min_y, len(values) - 4), values[4:]):
        drawn[(round_even(px), round_even(py))] = v
    return values, drawn


def round_even(v):
    return int(round(v))  # Python rounds halves to even, as the display does


def saved_matches(args):
    picture, snap = args[0], args[1]
    width, height, rows = read_png(snap)
    expected = [[int(v) for v in r] for r in rows]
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
    values = read_picture(picture)
    min_x, max_x, min_y, max_y = values[:4]
    interior = int((max_x - min_x - 1) * (max_y - min_y - 1))
    if len(values) - 4 != interior:
        fail(f"{picture}: {len(values) - 4} pixel lines for an interior of {interior}")
    wrong = []
    for (px, py), v in zip(walk(min_x, max_x, min_y, interior), values[4:]):
        x, y = round_even(px), round_even(py)
        if (x, y) in ignored:
            continue
        want = expected[y][x] if 0 <= x < width and 0 <= y < height else -1
        if v != want:
            wrong.append(f"({x},{y}) file {v:g} screen {want}")
    if wrong:
        fail(f"{len(wrong)} pixels differ, first: " + "; ".join(wrong[:8]))


def file_histogram(args):
    """Colour:count of the pixel lines of a picture file whose positions lie in the box."""
    _, drawn = picture_positions(args[0])
    x0, y0, x1, y1 = (int(a) for a in args[1:5])
    counts = {}
    for (x, y), v in drawn.items():
        if x0 <= x <= x1 and y0 <= y <= y1:
            counts[v] = counts.get(v, 0) + 1
    print(" ".join(f"{k:g}:{counts[k]}" for k in sorted(counts)))


def loaded_matches(args):
    """SCREEN shows the picture inside its rectangle and FRESH (the editor
    screen with nothing drawn) everywhere else."""
    picture, screen, fresh = args[0], args[1], args[2]
    width, height, rows = read_png(screen)
    _, _, fresh_rows = read_png(fresh)
    _, drawn = picture_positions(picture)
    wrong = []
    for y in range(height):
        for x in range(width):
            want = int(drawn[(x, y)]) % 256 if (x, y) in drawn else fresh_rows[y][x]
            if rows[y][x] != want:
                wrong.append(f"({x},{y}) screen {rows[y][x]} expected {want}")
    if wrong:
        fail(f"{len(wrong)} pixels differ, first: " + "; ".join(wrong[:8]))


def menu_over(args):
    """SCREEN shows the picture with the editor screen of FRESH printed over
    it: every text cell of FRESH replaces the picture's cell (a blank cell
    makes it black), the canvas frame of colour 3 is drawn over the rest."""
    picture, screen, fresh = args[0], args[1], args[2]
    width, height, rows = read_png(screen)
    _, _, fresh_rows = read_png(fresh)
    _, drawn = picture_positions(picture)

    def on_frame(x, y):
        return (x in (5, 314) and 25 <= y <= 165) or (y in (25, 165) and 5 <= x <= 314)

    screen_cells = cells(width, height, rows)
    text_rows = set()
    text_cells = set()
    for (r, c) in screen_cells:
        if any(fresh_rows[y][x] != 0 and not on_frame(x, y)
               for y in range(8 * r, 8 * r + 8) for x in range(8 * c, 8 * c + 8)):
            text_cells.add((r, c))
            text_rows.add(r)
    wrong = []
    covered = 0
    for (r, c), cell in screen_cells.items():
        fresh_cell = tuple(fresh_rows[y][x] for y in range(8 * r, 8 * r + 8) for x in range(8 * c, 8 * c + 8))
        if (r, c) in text_cells:
            covered += 1
            if cell != fresh_cell:
                wrong.append(f"text cell ({r + 1},{c + 1}) differs from the editor screen")
            continue
        if r in text_rows and not any(cell):
            continue  # a blank printed over the picture
        for i, v in enumerate(cell):
            x, y = 8 * c + i % 8, 8 * r + i // 8
            want = 3 if on_frame(x, y) else int(drawn.get((x, y), 0)) % 256
            if v != want:
                wrong.append(f"({x},{y}) screen {v} expected {want}")
    if covered == 0:
        fail("no text of the editor screen found")
    if wrong:
        fail(f"{len(wrong)} differences, first: " + "; ".join(wrong[:8]))


def load_font(path, height):
    """Glyph rows -> character code, from the font table of the program."""
    import re
    with open(path) as f:
        source = f.read()
    table = source[source.index(f"kFont8x{height}["):]
    table = table[:table.index("};")]
    glyphs = {}
    for match in re.finditer(r"/\*\s*([0-9A-F]{2})h.*?\*/\s*\{([^}]*)\}", table):
        code = int(match.group(1), 16)
        bits = tuple(int(v, 16) for v in match.group(2).split(","))
        if bits not in glyphs or 32 <= code < 127:
            glyphs[bits] = code
    return glyphs


def row_text(rows, width, font, row, colour):
    height = 16 if len(rows) == 480 else 8
    glyphs = load_font(font, height)
    text = ""
    for col in range(width // 8):
        x0, y0 = 8 * col, height * (row - 1)
        cell = [[rows[y][x] for x in range(x0, x0 + 8)] for y in range(y0, y0 + height)]
        colours = {v for line in cell for v in line} - {0}
        if colour is not None and colours and colours != {colour}:
            text += "?"
            continue
        if not colours:
            text += " "
            continue
        bits = tuple(sum(128 >> dx for dx in range(8) if line[dx]) for line in cell)
        code = glyphs.get(bits) if len(colours) == 1 else None
        text += "?" if code is None else chr(code)
    return text.rstrip()


def text_of(args):
    width, _, rows = read_png(args[0])
    colour = int(args[3]) if len(args) > 3 else None
    print(row_text(rows, width, args[1], int(args[2]), colour))


def listing(args):
    """The entries of the Load listing, one per line between bars, then the
    free-space line."""
    width, _, rows = read_png(args[0])
    row = 2
    while not (text := row_text(rows, width, args[1], row, None)).endswith(" Bytes free"):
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


def file_text(args):
    _, drawn = picture_positions(args[0])
    rows = [[0] * 320 for _ in range(200)]
    for (x, y), v in drawn.items():
        if 0 <= x < 320 and 0 <= y < 200:
            rows[y][x] = int(v) % 256
    print(row_text(rows, 320, args[1], int(args[2]), None))


def same_pixels(args):
    w1, h1, a = read_png(args[0])
    w2, h2, b = read_png(args[1])
    if (w1, h1) != (w2, h2) or a != b:
        fail(f"{args[0]} and {args[1]} differ")


def write_picture(args):
    path = args[0]
    min_x, max_x, min_y, max_y = (float(a) for a in args[1:5])
    pattern = args[5]
    lines = [number_text(v) for v in (min_x, max_x, min_y, max_y)]
    if pattern.startswith("values:"):
        lines += [number_text(float(v)) for v in pattern[7:].split(",")]
    else:
        interior = int((max_x - min_x - 1) * (max_y - min_y - 1))
        for px, py in walk(min_x, max_x, min_y, interior):
            if pattern.startswith("solid:"):
                lines.append(number_text(int(pattern[6:])))
            else:
                lines.append(number_text((int(px) * 7 + int(py) * 3) % 200 + 32))
    with open(path, "wb") as f:
        f.write("".join(lines).encode("ascii"))


def box(args):
    x0, y0, x1, y1 = (int(a) for a in args[1:5])
    _, _, rows = read_png(args[0])
    return [rows[y][x] for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)]


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "size":
        width, height, _ = read_png(args[0])
        print(width, height)
    elif command == "pixel":
        _, _, rows = read_png(args[0])
        print(rows[int(args[2])][int(args[1])])
    elif command == "count":
        print(sum(1 for v in box(args) if v == int(args[5])))
    elif command == "histogram":
        counts = {}
        for v in box(args):
            counts[v] = counts.get(v, 0) + 1
        print(" ".join(f"{k}:{counts[k]}" for k in sorted(counts)))
    elif command == "write-picture":
        write_picture(args)
    elif command == "saved-matches":
        saved_matches(args)
    elif command == "file-histogram":
        file_histogram(args)
    elif command == "loaded-matches":
        loaded_matches(args)
    elif command == "menu-over":
        menu_over(args)
    elif command == "same":
        same_pixels(args)
    elif command == "text":
        text_of(args)
    elif command == "listing":
        listing(args)
    elif command == "file-text":
        file_text(args)
    else:
        fail(f"unknown command {command}")


if __name__ == "__main__":
    main()
