#!/usr/bin/env bash
# Size and time of a timelapse of a long session: a journal of 10,000 keys
# (moves, lines, colour changes, circles, with waits between keys as a
# person types) made into an animated PNG, plain and with --aspect.
# Usage: bench/timelapse_bench.sh [BUILD_DIR]   (default: build)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/session/pxpic" "$work/session/PENTRA2.JNL"
cp -r "$repo/pxdat" "$work/session/"
journal=$work/session/PENTRA2.JNL/2025-01-01_00-00-00.keys
python3 - "$journal" <<'PY'
import random, sys
random.seed(7)
keys = ["{wait 70}{Enter}"]
x, y = 150, 110
while len(keys) < 10000:
    step = random.choice("4682")
    dx, dy = {"4": (-5, 0), "6": (5, 0), "8": (0, -5), "2": (0, 5)}[step]
    if not (10 < x + dx < 310 and 30 < y + dy < 160):
        continue
    x, y = x + dx, y + dy
    keys.append(f"{{wait {random.randint(2, 20)}}}{step}")
    roll = random.random()
    if roll < 0.15:
        keys.append(f"{{wait {random.randint(2, 20)}}} ")
    elif roll < 0.2:
        keys.append(random.choice("+-"))
    elif roll < 0.21:
        keys += ["i", str(random.randint(1, 9)), "{Enter}"]
open(sys.argv[1], "w").write("\n".join(keys[:10000]) + "\n")
PY
echo "journal: $(wc -l <"$journal") keys, $(stat -c %s "$journal") bytes"
for options in "" "--aspect"; do
  start=$(date +%s.%N)
  "$build/pentra2-pic" timelapse "$journal" "$work/out.png" $options 2>"$work/err"
  end=$(date +%s.%N)
  printf 'timelapse %-8s %s; %d bytes, %.2f s\n' "${options:-plain}" "$(tail -1 "$work/err" | sed 's/^pentra2-pic: timelapse: //')" \
    "$(stat -c %s "$work/out.png")" "$(echo "$end - $start" | bc)"
done
