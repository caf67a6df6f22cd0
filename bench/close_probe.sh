#!/usr/bin/env bash
# How soon the window program ends when its window is closed in the middle
# of a long Save (a border of 3000: 180 MB of picture file), under Xvfb:
# the close sent while the Save writes, then the time until the process is
# gone, and whether the Save was cut short (the old picture kept).
#
#   bench/close_probe.sh [BUILD_DIR [TRIALS [HOW...]]]
#
# BUILD_DIR (default build/) holds pentra2 and x_client (tests/lib); TRIALS
# (default 50) runs of each HOW: close (the window manager's close request),
# destroy (another client destroys the window), kill (the display connection
# killed). Prints each HOW's times (min, median, 90th percentile, max, how
# many within 0.1 s) and how many Saves ran to their end; nothing passes or
# fails. PIN=CPU runs the program on that one processor only (taskset), where
# a thread that waits for a lock the other keeps taking is starved the most.
# AT=BYTES sends the close once the new file has that many bytes (default
# 100000, in the border above the screen; the screen's rows, where the Save
# holds the frame, are written from about 87 MB on).
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
trials=${2:-50}
hows=(close destroy kill)
(($# > 2)) && hows=("${@:3}")
for tool in pentra2 x_client; do
  [[ -x $build/$tool ]] || { echo "close_probe: $build/$tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  [[ -n $program_pid ]] && { kill -KILL "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null; }
  [[ -n $xvfb_pid ]] && { kill -TERM "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb_pid=$!
for _ in {1..100}; do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "close_probe: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy PENTRA2_JOURNAL=off
unset WAYLAND_DISPLAY

# The size of the file the program has open in the picture folder.
saving_bytes() {
  local fd target
  for fd in /proc/"$1"/fd/*; do
    target=$(readlink "$fd" 2>/dev/null) || continue
    [[ $target == "$2"/* ]] && stat -L -c %s "$fd" 2>/dev/null && return
  done
  echo 0
}

old_picture=$' 149 \r\n 151 \r\n 109 \r\n 111 \r\n 3 \r\n'
# trial HOW: prints the milliseconds from the close to the end, and "cut"
# or "whole" (the Save ran to its end); nothing when the trial went wrong.
trial() {
  local folder=$work/draw
  rm -rf "$folder"
  mkdir -p "$folder/pxpic"
  cp -r "$repo/pxdat" "$folder/"
  printf '%s' "$old_picture" >"$folder/pxpic/TESTER.PIC"
  printf '%s' "$old_picture" >"$work/old.pic"
  (cd "$folder" && exec ${PIN:+taskset -c "$PIN"} "$build/pentra2" </dev/null >/dev/null 2>&1) &
  program_pid=$!
  local window
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Pentra 2$' 2>/dev/null | head -n 1)
  [[ -n $window ]] || return 1
  timeout 5 xdotool windowfocus --sync "$window"
  timeout 5 xdotool key Return s && timeout 5 xdotool type tester && timeout 5 xdotool key Return &&
    timeout 5 xdotool type 3000 && timeout 5 xdotool key Return || return 1
  for _ in {1..1000}; do
    (($(saving_bytes "$program_pid" "$folder/pxpic") > ${AT:-100000})) && break
    sleep 0.002
  done
  local started=$EPOCHREALTIME
  case $1 in
    close) "$build/x_client" close "$window" ;;
    destroy) xdotool windowclose "$window" ;;
    kill) "$build/x_client" kill "$window" ;;
  esac
  while kill -0 "$program_pid" 2>/dev/null; do
    [[ $(cut -d' ' -f3 "/proc/$program_pid/stat" 2>/dev/null) == Z ]] && break
    sleep 0.002
  done
  local ended=$EPOCHREALTIME
  wait "$program_pid" 2>/dev/null
  program_pid=""
  local save=whole
  cmp -s "$folder/pxpic/TESTER.PIC" "$work/old.pic" && save=cut
  echo "$(((${ended/./} - ${started/./}) / 1000)) $save"
}

for how in "${hows[@]}"; do
  : >"$work/$how.times"
  for ((i = 0; i < trials; i++)); do trial "$how" >>"$work/$how.times"; done
  python3 - "$how" "$work/$how.times" <<'EOF'
import statistics, sys
how, path = sys.argv[1], sys.argv[2]
rows = [line.split() for line in open(path) if line.strip()]
ms = sorted(int(r[0]) for r in rows)
whole = sum(r[1] == "whole" for r in rows)
if not ms:
    sys.exit(f"{how}: no trial worked")
p90 = ms[min(len(ms) - 1, int(len(ms) * 0.9))]
print(f"{how}: {len(ms)} trials, ms min {ms[0]} median {statistics.median(ms):g} p90 {p90} max {ms[-1]}; "
      f"{sum(m <= 100 for m in ms)} within 100 ms; {whole} Saves ran to their end")
EOF
done
