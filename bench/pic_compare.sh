#!/usr/bin/env bash
# Runs two builds of pentra2-pic on the same inputs and options and compares
# what they did: the output files byte for byte, standard output, standard
# error and exit status. PNGs of every kind (grey, RGB, palette with the
# default or another palette, grey and RGB with alpha or tRNS, 1 to 16 bits,
# gamma, interlaced, damaged), small and large, through from-png with
# --dither, --colors, --fit and --at, title, and pictures (whole, short,
# long, bad values, not picture files) through to-png with --scale and
# --aspect; title image files through from-dat, the palette files, inputs
# with several faults at once beside outputs that are refused, and wrong
# command lines.
#
#   bench/pic_compare.sh OLD_PENTRA2_PIC NEW_PENTRA2_PIC
#
# Prints one line per difference and a summary; exit status 1 on any.
# SHOW=1 also prints each run's status and standard error.
set -uo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
"$new" palette "$work/in/swatch.png" >/dev/null

python3 - "$work/in" "$(dirname "$0")/../tests/lib" <<'PY'
import struct, sys, zlib
folder = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from make_png import chunk
from screen import chunks

default = next(body for kind, body in chunks(folder + "/swatch.png") if kind == b"PLTE")

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}

def pack_row(samples, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", v) for v in samples)
    if depth == 8:
        return bytes(samples)
    out, acc, bits = bytearray(), 0, 0
    for v in samples:
        acc = (acc << depth) | v
        bits += depth
        if bits == 8:
            out.append(acc); acc = bits = 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)

def write(name, w, h, colour, depth, sample, interlace=False, plte=None, trns=None, gama=None,
          truncate=False, after_idat=None):
    ch = CHANNELS[colour]
    def rows_of(xs, ys):
        raw = bytearray()
        for y in ys:
            raw.append(0)
            raw += pack_row([s for x in xs for s in sample(x, y)], depth)
        return raw
    if interlace:
        raw = bytearray()
        for x0, y0, dx, dy in ADAM7:
            xs, ys = range(x0, w, dx), range(y0, h, dy)
            if len(xs) and len(ys):
                raw += rows_of(xs, ys)
    else:
        raw = rows_of(range(w), range(h))
    body = zlib.compress(bytes(raw), 6)
    if truncate:
        body = body[:len(body) // 2]
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, 1 if interlace else 0))
    if gama:
        out += chunk(b"gAMA", struct.pack(">I", gama))
    if plte is not None:
        out += chunk(b"PLTE", plte)
    if trns is not None:
        out += chunk(b"tRNS", trns)
    out += chunk(b"IDAT", body)
    if after_idat is not None:
        out += after_idat
    out += chunk(b"IEND", b"")
    open(f"{folder}/{name}.png", "wb").write(out)

own = bytes((i * 37 + c * 91) % 256 for i in range(200) for c in range(3))
for size, (w, h) in (("small", (37, 23)), ("large", (700, 500))):
    top = lambda d: (1 << d) - 1
    for depth in (1, 2, 4, 8, 16):
        write(f"grey{depth}_{size}", w, h, 0, depth, lambda x, y, d=depth: [((x * 7 + y * 3) * top(d) // (w * 7 + h * 3))])
    for depth in (8, 16):
        t = top(depth)
        write(f"rgb{depth}_{size}", w, h, 2, depth, lambda x, y, t=t: [x * t // w, y * t // h, (x + y) * t // (w + h)])
        write(f"rgba{depth}_{size}", w, h, 6, depth, lambda x, y, t=t: [x * t // w, y * t // h, (x ^ y) % 2 * t, 0 if (x + y) % 5 == 0 else (x * 3 + y) * t // (3 * w + h)])
        write(f"greya{depth}_{size}", w, h, 4, depth, lambda x, y, t=t: [x * t // w, 0 if x % 4 == 0 else y * t // h])
        write(f"rgbtrns{depth}_{size}", w, h, 2, depth, lambda x, y, t=t: [0, 0, 0] if (x + y) % 3 == 0 else [x * t // w, 100 * t // 255, y * t // h],
              trns=struct.pack(">HHH", 0, 0, 0))
    write(f"greytrns8_{size}", w, h, 0, 8, lambda x, y: [(x * 5) % 256], trns=struct.pack(">H", 0))
    write(f"rgbgamma_{size}", w, h, 2, 8, lambda x, y: [x * 255 // w, y * 255 // h, 128], gama=100000)
    write(f"rgb16gamma_{size}", w, h, 2, 16, lambda x, y: [x * 65535 // w, y * 65535 // h, 30000], gama=45455)
    write(f"default8_{size}", w, h, 3, 8, lambda x, y: [(x * 7 + y * 3) % 256], plte=default)
    write(f"default4_{size}", w, h, 3, 4, lambda x, y: [(x + y) % 16], plte=default[:48])
    write(f"own8_{size}", w, h, 3, 8, lambda x, y: [(x * 3 + y) % 200], plte=own, trns=bytes(range(0, 250, 5)))
    write(f"own2_{size}", w, h, 3, 2, lambda x, y: [(x + y) % 4], plte=own[:9])  # index 3 beyond the PLTE
    for kind, colour, depth, sample, extra in (
            ("rgb8", 2, 8, lambda x, y: [x * 255 // w, y * 255 // h, 77], {}),
            ("rgba8", 6, 8, lambda x, y: [x * 255 // w, y * 255 // h, 77, (x * y) % 256], {}),
            ("grey2", 0, 2, lambda x, y: [(x + y) % 4], {}),
            ("default8", 3, 8, lambda x, y: [(x * 7 + y * 3) % 256], {"plte": default}),
            ("own4", 3, 4, lambda x, y: [(x + 2 * y) % 16], {"plte": own[:48]})):
        write(f"adam7_{kind}_{size}", w, h, colour, depth, sample, interlace=True, **extra)
    write(f"truncated_rgb_{size}", w, h, 2, 8, lambda x, y: [x % 256, y % 256, 9], truncate=True)
    write(f"truncated_default_{size}", w, h, 3, 8, lambda x, y: [x % 256], plte=default, truncate=True)
    bad = struct.pack(">I", 4) + b"tEXt" + b"abcd" + b"\0\0\0\0"  # a wrong CRC after the image data
    write(f"badend_rgb_{size}", w, h, 2, 8, lambda x, y: [x % 256, y % 256, 9], after_idat=bad)
    write(f"badend_default_{size}", w, h, 3, 8, lambda x, y: [x % 256], plte=default, after_idat=bad)
write("tall_rgb", 3, 2500, 2, 8, lambda x, y: [y % 256, x * 80, 200])
write("wide_default", 2500, 3, 3, 8, lambda x, y: [x % 256], plte=default)
write("fit_exact", 384, 240, 2, 8, lambda x, y: [x % 256, y, 5])

def picture(name, bounds, values, text=None):
    with open(f"{folder}/{name}.PIC", "wb") as f:
        if text is not None:
            f.write(text)
            return
        for v in list(bounds) + list(values):
            f.write((f" {v} " if v >= 0 else f"{v} ").encode() + b"\r\n")
picture("WHOLE", (9, 50, 19, 40), [(i * 13) % 300 - 1 for i in range(40 * 20)])
picture("SHORT", (9, 50, 19, 40), [i % 256 for i in range(40 * 20 - 55)])
picture("LONG", (9, 50, 19, 40), [i % 256 for i in range(40 * 20 + 77)])
picture("BADVALUE", (9, 50, 19, 40), [5] * 30 + [70000] + [5] * 100)
picture("FRACTION", (0.5, 20.25, 0, 10.75), [i % 256 for i in range(300)])
picture("TOOBIG", (-1000000, 1000000, -1000000, 1000000), [1, 2, 3])
picture("BROKEN", (), [], text=b" 1 \r\n 2 \r\n 3 \r\n 4 \r\n x \r\n")
picture("BIG", (-1, 1500, -1, 1000), [(i * 7) % 256 for i in range(1500 * 1000)])
# Not picture files, some with a bad value before the fault of their bytes.
picture("FOUR", (0, 3, 0, 3), [])
picture("BADLINE", (), [], text=b" 0 \r\n 3 \r\n 0 \r\n 3 \r\n 70000 \r\n 1 \r\nabc \r\n 3 \r\n")
picture("LFONLY", (), [], text=b" 0 \r\n 3 \r\n 0 \r\n 3 \r\n 70000 \r\n 1 \n 2 \r\n")
picture("BINARY", (), [], text=b" 0 \r\n 3 \r\n 0 \r\n 3 \r\n 1 \r\n\x01\x02")
picture("NOPIXEL", (150, 152, 110, 111), [1])
picture("BEYOND", (0, 20000000, 0, 3), [1, 2, 3, 4])
picture("ASPNG", (), [], text=open(folder + "/swatch.png", "rb").read())

def title(name, elements, text=None):
    with open(f"{folder}/{name}.DAT", "wb") as f:
        f.write(text if text is not None else b"".join((f" {v} " if v >= 0 else f"{v} ").encode() + b"\r\n" for v in [len(elements) - 1] + elements))
title("TITLE", [7 * 8, 5] + [(i * 2593) % 65536 - 32768 for i in range(18)])
title("NOPIXELS", [0, 2])
title("TOOSHORT", [80, 10, 1])
title("NOHEADER", [5])
title("BINARYDAT", [], text=b" 3 \r\n 16 \r\n 2 \r\n\x01")
title("BADLINEDAT", [], text=b" 2 \r\n 0 \r\nx \r\n")
PY

ran=0
differed=0
# compare NAME [--stdin=FILE] COMMAND ARGS...: runs both builds in fresh
# folders holding the inputs (outputs named in ARGS are relative), then
# compares.
compare() {
  local name=$1 stdin=/dev/null
  shift
  if [[ ${1:-} == --stdin=* ]]; then
    stdin=$work/${1#--stdin=}
    shift
  fi
  local side
  for side in old new; do
    rm -rf "$work/$side"
    mkdir "$work/$side"
    ln -s "$work/in" "$work/$side/in"
    local program=$old
    [[ $side == new ]] && program=$new
    (cd "$work/$side" && "$program" "$@" <"$stdin" >"$work/$side.stdout" 2>"$work/$side.stderr"; echo $? >"$work/$side.status")
    rm "$work/$side/in"
  done
  ran=$((ran + 1))
  [[ -n ${SHOW:-} ]] && echo "$name: $(cat "$work/new.status") $(head -c 300 "$work/new.stderr")"
  local what=""
  cmp -s "$work/old.status" "$work/new.status" || what+=" status($(cat "$work/old.status")/$(cat "$work/new.status"))"
  cmp -s "$work/old.stdout" "$work/new.stdout" || what+=" stdout"
  cmp -s "$work/old.stderr" "$work/new.stderr" || what+=" stderr"
  diff -r "$work/old" "$work/new" >/dev/null || what+=" files"
  if [[ -n $what ]]; then
    differed=$((differed + 1))
    echo "DIFFERENT $name:$what"
    diff "$work/old.stderr" "$work/new.stderr" | head -4
  fi
}

for png in "$work"/in/*.png; do
  base=$(basename "$png" .png)
  [[ $base == swatch ]] && continue
  compare "$base" from-png "in/$base.png" OUT.PIC
  compare "$base --dither" from-png "in/$base.png" OUT.PIC --dither
  compare "$base --colors" from-png "in/$base.png" OUT.PIC --colors 1-250
  compare "$base --fit" from-png "in/$base.png" OUT.PIC --fit
  compare "$base --fit --dither --colors" from-png "in/$base.png" OUT.PIC --fit --dither --colors 16-31,40
  compare "$base --at" from-png "in/$base.png" OUT.PIC --at 5 7
  compare "$base title" title "in/$base.png" OUT.DAT
  compare "$base stdout" from-png "in/$base.png" - --fit
done
# An output that is refused, with a good and a damaged input; a folder that
# is missing.
mkdir -p "$work/in/taken"
touch "$work/in/taken/OUT.PIC" "$work/in/taken/out.png" "$work/in/taken/OUT.DAT" "$work/in/taken/out.gpl"
for base in rgb8_small truncated_rgb_small truncated_default_small badend_default_small; do
  compare "$base exists" from-png "in/$base.png" in/taken/OUT.PIC
  compare "$base no folder" from-png "in/$base.png" none/OUT.PIC
done
compare "from-png batch" from-png in/rgb8_small.png in/truncated_rgb_small.png in/own8_large.png --out-dir pics --fit
compare "from-png stdin" --stdin=in/rgba8_small.png from-png - OUT.PIC --dither
compare "to-png stdin" --stdin=in/LONG.PIC to-png - - --scale 2

for pic in "$work"/in/*.PIC; do
  base=$(basename "$pic" .PIC)
  compare "$base to-png" to-png "in/$base.PIC" out.png
  compare "$base --scale 3" to-png "in/$base.PIC" out.png --scale 3
  compare "$base --aspect" to-png "in/$base.PIC" out.png --aspect
  compare "$base --scale 2 --aspect" to-png "in/$base.PIC" - --scale 2 --aspect
  compare "$base exists" to-png "in/$base.PIC" in/taken/out.png
  compare "$base no folder" to-png "in/$base.PIC" none/out.png
done
compare "to-png batch" to-png in/WHOLE.PIC in/BADVALUE.PIC in/LONG.PIC --out-dir pngs --scale 2
compare "to-png too large scaled" to-png in/BIG.PIC out.png --scale 16
compare "to-png too large scaled exists" to-png in/BIG.PIC in/taken/out.png --scale 16

# Outputs refused beside inputs with faults of their own, or too large.
for base in rgb8_small rgb8_large truncated_rgb_small truncated_default_large badend_rgb_small; do
  compare "$base --at far exists" from-png "in/$base.png" in/taken/OUT.PIC --at 32767 0
  compare "$base --at far no folder" from-png "in/$base.png" none/OUT.PIC --at 32767 0 --fit
  compare "$base title exists" title "in/$base.png" in/taken/OUT.DAT
  compare "$base title no folder" title "in/$base.png" none/OUT.DAT
done
compare "not a png exists" from-png in/WHOLE.PIC in/taken/OUT.PIC
compare "missing png" from-png in/none.png none/OUT.PIC
compare "missing pic" to-png in/none.PIC in/taken/out.png
for dat in "$work"/in/*.DAT; do
  base=$(basename "$dat" .DAT)
  compare "$base from-dat" from-dat "in/$base.DAT" out.png
  compare "$base from-dat exists" from-dat "in/$base.DAT" in/taken/out.png
  compare "$base from-dat no folder" from-dat "in/$base.DAT" none/out.png
  compare "$base from-dat stdout" from-dat "in/$base.DAT" -
done
compare "title stdin" --stdin=in/rgb8_small.png title - OUT.DAT
for out in out.gpl out.pal out.act out.png; do
  compare "palette $out" palette "$out" --force
  compare "palette $out no folder" palette "none/$out"
done
compare "palette exists" palette in/taken/out.gpl
compare "palette exists png" palette in/taken/out.png

# Wrong command lines, help and the version.
while IFS= read -r line; do
  read -ra words <<<"$line"
  compare "command line: $line" "${words[@]}"
done <<'LINES'
to-png
from-png in/WHOLE.PIC
to-png in/WHOLE.PIC out.png --scale 0
to-png in/WHOLE.PIC out.png --scale=17
to-png in/WHOLE.PIC out.png --aspect=1
to-png in/WHOLE.PIC out.png --fit
from-png in/rgb8_small.png OUT.PIC --at 1
from-png in/rgb8_small.png OUT.PIC --at 1 y
from-png in/rgb8_small.png OUT.PIC --colors 3-1
from-png in/rgb8_small.png OUT.PIC --colors
from-png - in/rgb8_small.png --out-dir pics
to-png --out-dir pics
title in/rgb8_small.png OUT.DAT --at 1 2
from-dat in/TITLE.DAT
palette out.txt
palette a.gpl b.gpl
frobnicate
--help
to-png --help
from-png -h
title --help
from-dat --help
palette --help
--version
to-png in/WHOLE.PIC in/WHOLE.PIC
to-png in/WHOLE.PIC in/LONG.PIC in/WHOLE.PIC --out-dir pngs
to-png in/WHOLE.PIC --out-dir in/WHOLE.PIC/pngs
LINES
compare "no command"

echo "$ran runs, $differed different"
[[ $differed == 0 ]]
