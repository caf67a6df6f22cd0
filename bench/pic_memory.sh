#!/usr/bin/env bash
# pentra2-pic on 4000x4000 and 6000x6000 pictures: peak RSS and time of
# from-png (indexed PNG -> picture file) and to-png (picture file -> PNG),
# beside cp of the picture file; from-png of a 4000x4000 RGB PNG, plain,
# dithered and fitted; then to-png on a 1 GB picture and on a link to
# /dev/zero. Nothing passes or fails.
#
#   bench/pic_memory.sh [BUILD_DIR [SIDE [LARGE]]]
#
# BUILD_DIR (default build/) holds pentra2-pic; SIDE (default 4000) and
# LARGE (default 6000) are the pictures' widths and heights.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
side=${2:-4000}
large=${3:-6000}
[[ -x $build/pentra2-pic ]] || { echo "pic_memory: $build/pentra2-pic is missing" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "pic_memory: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# png KIND SIDE FILE: a SIDExSIDE PNG of many colours. KIND indexed: 8-bit
# indexed with the default palette, taken from pentra2-pic's own swatch, so
# that from-png keeps the indices; rgb: 8-bit RGB, each pixel mapped to a
# palette colour.
"$build/pentra2-pic" palette "$work/swatch.png" >/dev/null
png() {
  python3 - "$repo/tests/lib" "$work/swatch.png" "$@" <<'EOF'
import struct, sys, zlib
sys.path.insert(0, sys.argv[1])
from make_png import chunk
from screen import chunks
source, kind, side, target = sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
palette = next(body for name, body in chunks(source) if name == b"PLTE")
# Each row a slice of one long row: for the indexed image pixel (x, y) is
# (x * 7 + y * 3) % 256 (7 * 183 = 1 modulo 256).
if kind == "indexed":
    base = bytes((x * 7) % 256 for x in range(side + 256))
    row = lambda y: base[(3 * y * 183) % 256:][:side]
else:
    base = bytes(v for x in range(side + 256) for v in (x % 256, (x * 3) % 256, (x * 5) % 256))
    row = lambda y: base[3 * (y % 256):][:3 * side]
packer = zlib.compressobj(6)
body = bytearray()
for y in range(side):
    body += packer.compress(b"\0" + row(y))
body += packer.flush()
with open(target, "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n")
    out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 3 if kind == "indexed" else 2, 0, 0, 0)))
    if kind == "indexed":
        out.write(chunk(b"PLTE", palette))
    out.write(chunk(b"IDAT", bytes(body)))
    out.write(chunk(b"IEND", b""))
EOF
}

# measure NAME COMMAND...: "| NAME | S s | M MB |".
measure() {
  local name=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/err.txt" ||
    { echo "pic_memory: $name failed: $(cat "$work/err.txt")" >&2; exit 1; }
  awk -v name="$name" '{printf "| %s | %.2f s | %.1f MB |\n", name, $1, $2 / 1024}' "$work/time.txt"
}

echo "pentra2-pic on ${side}x${side} and ${large}x${large} pictures:"
echo
echo "| command | time | peak RSS |"
echo "|---|---|---|"
for n in "$side" "$large"; do
  png indexed "$n" "$work/big.png"
  measure "from-png, ${n}x${n} indexed PNG -> picture file" \
    "$build/pentra2-pic" from-png "$work/big.png" "$work/BIG$n.PIC" --at 0 0
  pic_bytes=$(stat -c %s "$work/BIG$n.PIC")
  measure "to-png, ${n}x${n} picture file -> PNG" "$build/pentra2-pic" to-png "$work/BIG$n.PIC" "$work/back.png"
  measure "cp of the ${n}x${n} picture file ($((pic_bytes / 1000000)) MB)" cp "$work/BIG$n.PIC" "$work/COPY.PIC"
  rm -f "$work/COPY.PIC" "$work/back.png" "$work/big.png"
done
rm -f "$work/BIG$large.PIC"
png rgb "$side" "$work/rgb.png"
for options in "" "--dither" "--fit --dither"; do
  # shellcheck disable=SC2086 # the options are words
  measure "from-png ${options:+$options }of a ${side}x${side} RGB PNG" \
    "$build/pentra2-pic" from-png "$work/rgb.png" "$work/RGB.PIC" --force ${options:---at 0 0}
done
rm -f "$work/RGB.PIC" "$work/rgb.png"

# The same picture followed by values beyond its interior up to 1 GB, and a
# link to /dev/zero: inputs are read as streams, so memory stays bounded
# (an input that is not a regular file is refused at once). An input read
# whole could grow without end: 4 GB of address space and a minute at most.
python3 - "$work/BIG$side.PIC" "$work/HUGE.PIC" <<'EOF2'
import shutil, sys
with open(sys.argv[1], "rb") as src, open(sys.argv[2], "wb") as out:
    shutil.copyfileobj(src, out)
    chunk = b" 7 \r\n" * 200000
    while out.tell() < 1 << 30:
        out.write(chunk)
EOF2
rm -f "$work/BIG$side.PIC"
ln -s /dev/zero "$work/ZERO.PIC"
for input in HUGE ZERO; do
  status=0
  (ulimit -v $((4 << 20)); timeout 60 /usr/bin/time -f "%e %M" -o "$work/time.txt" \
    "$build/pentra2-pic" to-png "$work/$input.PIC" "$work/$input.png" >/dev/null 2>"$work/err.txt") || status=$?
  said=$(grep -v '^Command' "$work/err.txt" | head -1 | sed "s|$work/||")
  awk -v name="to-png, $input.PIC ($(if [[ $input == HUGE ]]; then echo 1 GB picture; else echo link to /dev/zero; fi))" \
      -v status="$status" -v said="$said" \
    '/^[0-9.]+ [0-9]+$/ {printf "| %s | %.2f s | %.1f MB, exit %s: %s |\n", name, $1, $2 / 1024, status, said}' \
    "$work/time.txt"
  rm -f "$work/$input.PIC" "$work/$input.png"
done
