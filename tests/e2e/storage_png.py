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
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngpix import Screen, load_font, read_cell  # noqa: E402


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


def cells(screen):
    """The 8x8 cells of a mode-13h screen as (row, col) -> tuple of pixels."""
    return {(r, c): tuple(v for _, _, v in screen.rect(8 * c, 8 * r, 8 * c + 7, 8 * r + 7))
            for r in range(screen.height // 8) for c in range(screen.width // 8)}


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
    screen = Screen(snap)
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
    picture, screen, fresh = args[0], Screen(args[1]), Screen(args[2])
    _, drawn = picture_positions(picture)
    wrong = []
    for x, y, v in screen.rect(0, 0, screen.width - 1, screen.height - 1):
        want = int(drawn[(x, y)]) % 256 if (x, y) in drawn else fresh.at(x, y)
        if v != want:
            wrong.append(f"({x},{y}) screen {v} expected {want}")
    if wrong:
        fail(f"{len(wrong)} pixels differ, first: " + "; ".join(wrong[:8]))


def menu_over(args):
    """SCREEN shows the picture with the editor screen of FRESH printed over
    it: every text cell of FRESH replaces the picture's cell (a blank cell
    makes it black), the canvas frame of colour 3 is drawn over the rest."""
    picture, screen, fresh = args[0], Screen(args[1]), Screen(args[2])
    _, drawn = picture_positions(picture)

    def on_frame(x, y):
        return (x in (5, 314) and 25 <= y <= 165) or (y in (25, 165) and 5 <= x <= 314)

    screen_cells = cells(screen)
    fresh_cells = cells(fresh)
    text_rows = set()
    text_cells = set()
    for (r, c) in screen_cells:
        if any(v != 0 and not on_frame(x, y) for x, y, v in fresh.rect(8 * c, 8 * r, 8 * c + 7, 8 * r + 7)):
            text_cells.add((r, c))
            text_rows.add(r)
    wrong = []
    covered = 0
    for (r, c), cell in screen_cells.items():
        fresh_cell = fresh_cells[(r, c)]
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


def cell_height(screen):
    return 16 if screen.height == 480 else 8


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


def file_text(args):
    _, drawn = picture_positions(args[0])
    pixels = bytearray(320 * 200)
    for (x, y), v in drawn.items():
        if 0 <= x < 320 and 0 <= y < 200:
            pixels[y * 320 + x] = int(v) % 256
    print(row_text(Screen.of_pixels(320, 200, pixels), load_font(args[1]), int(args[2]), None))


def same_pixels(args):
    a, b = Screen(args[0]), Screen(args[1])
    if (a.width, a.height) != (b.width, b.height) or a.pixels != b.pixels:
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
    return [v for _, _, v in Screen(args[0]).rect(x0, y0, x1, y1)]


def size(args):
    screen = Screen(args[0])
    print(screen.width, screen.height)


def pixel(args):
    print(Screen(args[0]).at(int(args[1]), int(args[2])))


def count(args):
    print(sum(1 for v in box(args) if v == int(args[5])))


def histogram(args):
    counts = {}
    for v in box(args):
        counts[v] = counts.get(v, 0) + 1
    print(" ".join(f"{k}:{counts[k]}" for k in sorted(counts)))


COMMANDS = {
    "size": size,
    "pixel": pixel,
    "count": count,
    "histogram": histogram,
    "write-picture": write_picture,
    "saved-matches": saved_matches,
    "file-histogram": file_histogram,
    "loaded-matches": loaded_matches,
    "menu-over": menu_over,
    "same": same_pixels,
    "text": text_of,
    "listing": listing,
    "file-text": file_text,
}


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command not in COMMANDS:
        fail(f"unknown command {command}")
    COMMANDS[command](args)


if __name__ == "__main__":
    main()
