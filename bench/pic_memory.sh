#!/usr/bin/env bash
# pentra2-pic on a 4000x4000 picture: peak RSS and time of from-png (PNG ->
# picture file) and to-png (picture file -> PNG), beside cp of the picture
# file, then to-png on a 1 GB picture and on a link to /dev/zero. Nothing
# passes or fails.
#
#   bench/pic_memory.sh [BUILD_DIR [SIDE]]
#
# BUILD_DIR (default build/) holds pentra2-pic; SIDE (default 4000) is the
# picture's width and height.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
side=${2:-4000}
[[ -x $build/pentra2-pic ]] || { echo "pic_memory: $build/pentra2-pic is missing" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "pic_memory: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An 8-bit indexed PNG of many colours, with the default palette's first
# 256 entries taken from pentra2-pic itself (a 1x1 picture's PNG), so that
# from-png keeps the indices.
printf ' 0 \r\n 2 \r\n 0 \r\n 2 \r\n 5 \r\n' >"$work/ONE.PIC"
"$build/pentra2-pic" to-png "$work/ONE.PIC" "$work/one.png" 2>/dev/null
python3 - "$work/one.png" "$work/big.png" "$side" <<'EOF'
import struct, sys, zlib
source, target, side = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(source, "rb").read()
pos, palette = 8, None
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    if kind == b"PLTE":
        palette = data[pos + 8:pos + 8 + length]
    pos += 12 + length
rows = bytearray()
for y in range(side):
    rows.append(0)
    rows += bytes((x * 7 + y * 3) % 256 for x in range(side))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
with open(target, "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n")
    out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 3, 0, 0, 0)))
    out.write(chunk(b"PLTE", palette))
    out.write(chunk(b"IDAT", zlib.compress(bytes(rows), 6)))
    out.write(chunk(b"IEND", b""))
EOF

# measure NAME COMMAND...: "NAME: S s, peak RSS M MB".
measure() {
  local name=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/err.txt" ||
    { echo "pic_memory: $name failed: $(cat "$work/err.txt")" >&2; exit 1; }
  awk -v name="$name" '{printf "| %s | %.2f s | %.1f MB |\n", name, $1, $2 / 1024}' "$work/time.txt"
}

echo "pentra2-pic on a ${side}x${side} picture:"
echo
echo "| command | time | peak RSS |"
echo "|---|---|---|"
measure "from-png (PNG -> picture file)" "$build/pentra2-pic" from-png "$work/big.png" "$work/BIG.PIC" --at 0 0
pic_bytes=$(stat -c %s "$work/BIG.PIC")
measure "to-png (picture file -> PNG)" "$build/pentra2-pic" to-png "$work/BIG.PIC" "$work/back.png"
measure "cp of the picture file ($((pic_bytes / 1000000)) MB)" cp "$work/BIG.PIC" "$work/COPY.PIC"

# The same picture followed by values beyond its interior up to 1 GB, and a
# link to /dev/zero: inputs are read as streams, so memory stays bounded
# (an input that is not a regular file is refused at once). An input read
# whole could grow without end: 4 GB of address space and a minute at most.
python3 - "$work/BIG.PIC" "$work/HUGE.PIC" <<'EOF2'
import shutil, sys
with open(sys.argv[1], "rb") as src, open(sys.argv[2], "wb") as out:
    shutil.copyfileobj(src, out)
    chunk = b" 7 \r\n" * 200000
    while out.tell() < 1 << 30:
        out.write(chunk)
EOF2
rm -f "$work/BIG.PIC"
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
