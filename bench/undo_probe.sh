#!/usr/bin/env bash
# How long undo and redo take in the window program on a long run, under
# Xvfb, as a user sees it: F9 (undo) and F10 (redo) pressed in turn on a
# window that went on from a journal of KEYS keys (--resume), each time until
# the window's pixels change (x_probe latency). Each undo or redo starts the
# program again and replays the run's keys up to the command, so the figure
# grows with the run. Beside it, measured in the same window: plain keys (6
# and 4, a move and back), and the start on the journal (exec -> first
# picture, the same replay once).
#
#   bench/undo_probe.sh [BUILD_DIR [KEYS [SAMPLES]]]
#
# BUILD_DIR (default build/) holds pentra2 and x_probe; KEYS (default 10000)
# is the journal's length; SAMPLES (default 40) the presses of each figure.
# Prints the figures; nothing passes or fails.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
keys=${2:-10000}
samples=${3:-40}
for tool in pentra2 x_probe; do
  [[ -x $build/$tool ]] || { echo "undo_probe: $build/$tool is missing (build with SDL2 and libxtst-dev)" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "undo_probe: Xvfb is missing (apt-get install xvfb)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  [[ -n $program_pid ]] && { kill -KILL "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; }
  [[ -n $xvfb_pid ]] && { kill -TERM "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb_pid=$!
for _ in {1..100}; do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY

# The drawing folder and a journal of $keys keys, one a line as a run writes
# them: the title's Enter, then moves, points and colour steps that stay on
# the canvas.
folder=$work/draw
mkdir -p "$folder/pxpic" "$folder/PENTRA2.JNL"
cp -r "$repo/pxdat" "$folder/"
journal=$folder/PENTRA2.JNL/2025-01-01_00-00-00.keys
python3 - "$keys" >"$journal" <<'PY'
import random, sys
rng, count = random.Random(7), int(sys.argv[1])
print("{wait 30}{Enter}")
x, y = 150, 100
for _ in range(count - 1):
    roll = rng.random()
    if roll < 0.7:
        key, dx, dy = rng.choice([("6", 5, 0), ("4", -5, 0), ("8", 0, -5), ("2", 0, 5)])
        if not (40 <= x + dx <= 280 and 40 <= y + dy <= 150):
            key, dx, dy = " ", 0, 0
        x, y = x + dx, y + dy
    else:
        key = rng.choice([" ", "+", "-"])
    print("{wait %d}%s" % (rng.randint(1, 9), key))
PY

result=$work/start.txt
(exec "$build/x_probe" start "$result" "$folder" "$build/pentra2" --resume "$journal" </dev/null \
  >"$work/program.out" 2>"$work/program.err") &
program_pid=$!
for _ in {1..250}; do [[ -s $result ]] && break; sleep 0.1; done
[[ -s $result ]] || { echo "undo_probe: no start-up figures: $(tail -3 "$work/program.err")" >&2; exit 1; }
read -r _ window _ _ _ frame_ms <"$result"
sleep 1

"$build/x_probe" latency "$window" "$samples" F9 F10 >"$work/undo.txt"
"$build/x_probe" latency "$window" "$samples" 6 4 >"$work/keys.txt"
echo "journal of $keys keys, $samples presses each (median, min, max in ms)"
echo "start on the journal (exec -> first picture): $frame_ms"
echo "undo/redo (F9, F10):  $(cat "$work/undo.txt")"
echo "plain keys (6, 4):    $(cat "$work/keys.txt")"
