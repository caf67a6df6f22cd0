#!/usr/bin/env python3
"""Writes src/device/font_data.cpp, the program's 8x8 and 8x16 code page 437 fonts.

Source: Terminus Font from the Debian package xfonts-terminus-dos (OFL-1.1),
files ter-u16n_ibm437.pcf.gz (8x16, taken as it is) and ter-u16b_ibm437.pcf.gz
(reduced to 8x8). pcf2bdf turns the PCF files into BDF text.

Also writes src/device/FONT-LICENSE.txt with the licence text from the
package's copyright file.

Usage: tools/make_font.py [output folder]   (default: src/device)
"""

import functools
import gzip
import os
import subprocess
import sys
import tempfile

FONT_DIR = "/usr/share/fonts/X11/misc"
PACKAGE = "xfonts-terminus-dos"
PACKAGE_COPYRIGHT = f"/usr/share/doc/{PACKAGE}/copyright"
REGULAR_16 = "ter-u16n_ibm437.pcf.gz"
BOLD_16 = "ter-u16b_ibm437.pcf.gz"

WIDTH = 8
TALL = 16
SHORT = 8

SHADES = range(0xB0, 0xB3)
BOX_DRAWING = range(0xB3, 0xDB)
BLOCKS = range(0xDB, 0xE0)


def glyph(picture):
    """Rows of '#' and '.' to row bytes, bit 7 leftmost."""
    rows = []
    for line in picture.split():
        assert len(line) == WIDTH, line
        rows.append(int(line.replace("#", "1").replace(".", "0"), 2))
    return rows


# The two code points Terminus leaves empty, drawn here.
BULLET_16 = glyph("""
........ ........ ........ ........ ........ ........
...##... ..####.. ..####.. ...##...
........ ........ ........ ........ ........ ........
""")
BULLET_8 = glyph("""
........ ........
...##... ..####.. ..####.. ...##...
........ ........
""")
BEAMED_NOTES_16 = glyph("""
........ ........
..#####. ..#...#. ..#####.
..#...#. ..#...#. ..#...#. ..#...#. ..#...#. ..#...#.
##..##..
........ ........ ........ ........
""")
BEAMED_NOTES_8 = glyph("""
.######. .######. .##..##. .##..##. ###.###. ##..##.. ........ ........
""")
DRAWN_16 = {0x07: BULLET_16, 0x0E: BEAMED_NOTES_16}
DRAWN_8 = {0x07: BULLET_8, 0x0E: BEAMED_NOTES_8}

# Terminus draws its dotted "no such character" box at 00h; on the PC the
# null character shows as a blank.
BLANK = (0x00,)


def pcf_to_bdf(pcf_gz_path):
    with tempfile.TemporaryDirectory() as work:
        pcf_path = os.path.join(work, "font.pcf")
        bdf_path = os.path.join(work, "font.bdf")
        with gzip.open(pcf_gz_path, "rb") as packed, open(pcf_path, "wb") as plain:
            plain.write(packed.read())
        subprocess.run(["pcf2bdf", "-o", bdf_path, pcf_path], check=True)
        with open(bdf_path, encoding="latin-1") as bdf:
            return bdf.read().splitlines()


def fail(message):
    sys.exit(f"make_font: {message}")


def read_bdf(lines, name):
    """Returns the font's properties and its glyphs as 16 row bytes, by encoding."""
    properties = {}
    glyphs = {}
    cell = None
    char = None
    bitmap = None
    for line in lines:
        key, _, rest = line.partition(" ")
        if bitmap is not None:
            if line == "ENDCHAR":
                if char["encoding"] in glyphs:
                    fail(f"{name}: two glyphs for {char['encoding']:02X}h")
                glyphs[char["encoding"]] = place_in_cell(char, bitmap, cell, name)
                bitmap = None
                char = None
            else:
                bitmap.append(int(line, 16))
        elif key == "FONTBOUNDINGBOX":
            cell = [int(v) for v in rest.split()]
        elif key in ("CHARSET_REGISTRY", "CHARSET_ENCODING", "COPYRIGHT", "FAMILY_NAME"):
            properties[key] = rest.strip('"')
        elif key == "STARTCHAR":
            char = {"name": rest}
        elif key == "ENCODING":
            char["encoding"] = int(rest.split()[0])
        elif key == "DWIDTH":
            char["advance"] = int(rest.split()[0])
        elif key == "BBX":
            char["box"] = [int(v) for v in rest.split()]
        elif key == "BITMAP":
            bitmap = []
    if cell is None or cell[0] != WIDTH or cell[1] != TALL:
        fail(f"{name}: font cell is {cell}, expected {WIDTH}x{TALL}")
    if (properties.get("CHARSET_REGISTRY"), properties.get("CHARSET_ENCODING")) != ("IBM", "CP437"):
        fail(f"{name}: not a code page 437 font")
    return properties, glyphs


def place_in_cell(char, bitmap, cell, name):
    """Puts a glyph's bitmap into the font cell by its BBX offsets."""
    cell_width, cell_height, cell_x, cell_y = cell
    width, height, x_offset, y_offset = char["box"]
    code = char["encoding"]
    if not 0 <= code <= 255:
        fail(f"{name}: {char['name']} has encoding {code}, outside code page 437")
    if char.get("advance") != WIDTH:
        fail(f"{name}: glyph {code:02X}h advances {char.get('advance')} pixels, not {WIDTH}")
    if len(bitmap) != height:
        fail(f"{name}: glyph {code:02X}h has {len(bitmap)} rows, BBX says {height}")
    bytes_per_row = (width + 7) // 8
    left = x_offset - cell_x
    top = (cell_y + cell_height) - (y_offset + height)
    if left < 0 or top < 0 or left + width > cell_width or top + height > cell_height:
        fail(f"{name}: glyph {code:02X}h lies outside the {cell_width}x{cell_height} cell")
    rows = [0] * cell_height
    for i, bits in enumerate(bitmap):
        bits >>= bytes_per_row * 8 - width
        rows[top + i] = (bits << (WIDTH - width - left)) & 0xFF
    return rows


def complete(glyphs, drawn, name):
    missing = sorted(set(range(256)) - set(glyphs))
    if missing != sorted(drawn):
        fail(f"{name}: missing glyphs {[f'{c:02X}h' for c in missing]}, drawn {sorted(drawn)}")
    font = [glyphs.get(code) or drawn[code] for code in range(256)]
    for code in BLANK:
        font[code] = [0] * TALL
    return font


# How the 16-row metrics fold into 8 rows: marks (first source row, first
# output row) of fixed parts. Text: rows 0-4 (cap tops, accents) become rows
# 0-1, the x-height rows 5-11 become rows 2-6 with the baseline on row 6, and
# the descender rows 12-15 become row 7, which is blank for most glyphs and
# so parts one text line from the next. Letters with a descender raise their
# body by a row to give it two rows; accented capitals keep a blank row under
# the accent.
TEXT = ((0, 0), (5, 2), (12, 7), (16, 8))
DESCENDING = ((0, 0), (5, 2), (12, 6), (16, 8))
ACCENTED_CAPITAL = ((0, 0), (2, 1), (3, 2), (12, 7), (16, 8))
ACCENTED_CAPITALS = (0x8E, 0x8F, 0x90, 0x99, 0x9A, 0xA5)

# Weight of a row's distance from its evenly spread place: small, it only
# chooses between foldings that cost the same pixels.
PLACE_WEIGHT = 0.1


def layout_for(code, rows):
    if code in ACCENTED_CAPITALS:
        return ACCENTED_CAPITAL
    if rows[14] and not rows[15]:
        return DESCENDING
    return TEXT


def fold_rows(rows, marks):
    """Folds 16 rows into 8, each output row the OR of a run of source rows.

    No pixel is lost. Within each part of the layout the runs are chosen to
    cost the fewest pixels: a row merged with a different row gains the
    pixels it did not have, and a blank row inside the glyph that is merged
    away closes a gap (the middle of 'e', the space under an accent)."""
    content = [r for r in range(len(rows)) if rows[r]]
    top, bottom = content[0], content[-1]

    def run_cost(first, end, out_row, ideal):
        union = 0
        for r in range(first, end):
            union |= rows[r]
        cost = 0.0
        for r in range(first, end):
            if rows[r]:
                cost += bin(union ^ rows[r]).count("1")
                cost += PLACE_WEIGHT * (out_row - ideal(r)) ** 2
            elif top < r < bottom:
                cost += bin(union).count("1")
        return cost, union

    folded = []
    for (first, out_first), (end, out_end) in zip(marks, marks[1:]):
        def ideal(r):
            if end - first == 1:
                return out_first
            return out_first + (r - first) * (out_end - out_first - 1) / (end - first - 1)

        @functools.lru_cache(maxsize=None)
        def best(start, out_row):
            """Cheapest folding of rows start..end-1 into out_row..out_end-1."""
            if out_row == out_end:
                return (0.0, ()) if start == end else (float("inf"), ())
            choice = (float("inf"), ())
            for stop in range(start + 1, end - (out_end - out_row - 1) + 1):
                cost, union = run_cost(start, stop, out_row, ideal)
                rest_cost, rest = best(stop, out_row + 1)
                if cost + rest_cost < choice[0]:
                    choice = (cost + rest_cost, (union,) + rest)
            return choice

        folded.extend(best(first, out_first)[1])
    return folded


def reduce_to_8_rows(code, rows):
    """One 16-row glyph to 8 rows.

    Box drawing and blocks take every odd source row: their bars are two
    rows thick with a one-row gap between the bars of double lines, so each
    bar keeps one row and each gap stays open, at the same rows in every box
    character. The shades repeat every two rows, so their top half is already
    their 8-row form."""
    if code in SHADES:
        return rows[:SHORT]
    if code in BOX_DRAWING or code in BLOCKS:
        return [rows[2 * i + 1] for i in range(SHORT)]
    if not any(rows):
        return [0] * SHORT
    return fold_rows(rows, layout_for(code, rows))


def make_8x8(bold_glyphs):
    font = [reduce_to_8_rows(code, rows) for code, rows in enumerate(bold_glyphs)]
    for code, rows in DRAWN_8.items():
        font[code] = rows
    # Inverse bullet and inverse circle: OR-ing shrinks their holes, so they are
    # the complements of the reduced bullet and circle.
    font[0x08] = [~row & 0xFF for row in font[0x07]]
    font[0x0A] = [~row & 0xFF for row in font[0x09]]
    return font


def edge_strokes(rows):
    """The pixels on each edge of a glyph: top, bottom, left, right."""
    return {
        "top": rows[0],
        "bottom": rows[-1],
        "left": tuple(i for i, row in enumerate(rows) if row & 0x80),
        "right": tuple(i for i, row in enumerate(rows) if row & 0x01),
    }


def check_box_drawing_joins(font, size_name, reference):
    """Box characters join their neighbours: each edge a stroke is on carries one
    of the same two patterns (single or double line) in every box character, the
    same on opposite edges, and the strokes are where the 16-row source has them."""
    patterns = {side: set() for side in ("top", "bottom", "left", "right")}
    for code in BOX_DRAWING:
        edges = edge_strokes(font[code])
        source_edges = edge_strokes(reference[code])
        for side, pixels in edges.items():
            if bool(pixels) != bool(source_edges[side]):
                fail(f"{size_name}: box character {code:02X}h lost or gained its {side} stroke")
            if pixels:
                patterns[side].add(pixels)
    for first, second in (("top", "bottom"), ("left", "right")):
        if patterns[first] != patterns[second] or len(patterns[first]) != 2:
            fail(f"{size_name}: box strokes do not meet across cells: "
                 f"{first} {sorted(patterns[first])}, {second} {sorted(patterns[second])}")


def check_distinct(font, codes, size_name):
    seen = {}
    for code in codes:
        key = tuple(font[code])
        if key in seen:
            fail(f"{size_name}: {code:02X}h looks the same as {seen[key]:02X}h")
        seen[key] = code


def c_table(name, font, rows):
    lines = [f"const std::uint8_t {name}[256][{rows}] = {{"]
    for code, glyph_rows in enumerate(font):
        label = f" {chr(code)}" if 0x21 <= code <= 0x7E else ""
        data = ", ".join(f"0x{row:02X}" for row in glyph_rows)
        lines.append(f"    /* {code:02X}h{label} */ {{{data}}},")
    lines.append("};")
    return "\n".join(lines)


def licence_text(font_copyright):
    """The copyright notice and the full OFL text, from the package's copyright file."""
    lines = open(PACKAGE_COPYRIGHT, encoding="utf-8").read().splitlines()
    notice = [i for i, line in enumerate(lines) if line.startswith("Copyright (c)")]
    start = [i for i, line in enumerate(lines) if "SIL OPEN FONT LICENSE Version 1.1" in line]
    end = [i for i, line in enumerate(lines) if "OTHER DEALINGS IN THE FONT SOFTWARE." in line]
    if not notice or not start or not end:
        fail(f"{PACKAGE_COPYRIGHT}: no OFL text found")
    copyright_lines = lines[notice[0]:notice[0] + 2]
    ofl = lines[start[0] - 1:end[0] + 1]
    header = [
        "Pentra 2 Font",
        "",
        "The 8x8 and 8x16 fonts in font_data.cpp are Pentra 2 Font, a modified",
        "version of Terminus Font (derived from Terminus Font, not Terminus Font",
        "itself), made by tools/make_font.py from the Debian package",
        f"{PACKAGE}. They are licensed under the SIL Open Font License,",
        "Version 1.1, below.",
        "",
        "Terminus Font:",
        *copyright_lines,
        f"(The font files themselves say: {font_copyright}.)",
        "",
        "",
    ]
    return "\n".join(header + [line.rstrip() for line in ofl]) + "\n"


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src", "device")

    regular_props, regular = read_bdf(pcf_to_bdf(os.path.join(FONT_DIR, REGULAR_16)), REGULAR_16)
    bold_props, bold = read_bdf(pcf_to_bdf(os.path.join(FONT_DIR, BOLD_16)), BOLD_16)
    font_16 = complete(regular, DRAWN_16, REGULAR_16)
    bold_16 = complete(bold, DRAWN_16, BOLD_16)
    font_8 = make_8x8(bold_16)

    check_box_drawing_joins(font_16, "8x16", font_16)
    check_box_drawing_joins(font_8, "8x8", bold_16)
    letters = list(range(ord("A"), ord("Z") + 1)) + list(range(ord("a"), ord("z") + 1))
    check_distinct(font_8, letters, "8x8")
    check_distinct(font_8, range(ord("0"), ord("9") + 1), "8x8")

    text = f"""// Generated by tools/make_font.py; do not edit.
//
// Pentra 2 Font, derived from Terminus Font.
// {regular_props.get("COPYRIGHT", "")}
// Licensed under the SIL Open Font License, Version 1.1 (OFL-1.1);
// the licence text is in FONT-LICENSE.txt beside this file.
//
// Source: Debian package {PACKAGE},
//   8x16: {FONT_DIR}/{REGULAR_16}, as it is;
//   8x8:  {FONT_DIR}/{BOLD_16}, runs of rows OR-ed into one.
// Changed: 07h and 0Eh, which Terminus Font lacks, are drawn in the script;
// 00h is blank; the 8x8 08h and 0Ah are the complements of its 07h and 09h.

#include "device/font.h"

{c_table("kFont8x8", font_8, SHORT)}

{c_table("kFont8x16", font_16, TALL)}
"""
    with open(os.path.join(out_dir, "font_data.cpp"), "w", encoding="ascii") as out:
        out.write(text)
    with open(os.path.join(out_dir, "FONT-LICENSE.txt"), "w", encoding="utf-8") as out:
        out.write(licence_text(regular_props.get("COPYRIGHT", "")))


if __name__ == "__main__":
    main()
