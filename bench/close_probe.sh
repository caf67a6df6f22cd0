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
# killed). Each time runs from the moment the client that closes has sent
# its request (it has returned) to the end of the process; "with the client"
# adds the client's own start. Prints each HOW's times (min, median, 90th
# percentile, max, how many within 0.1 s) and how many Saves ran to their
# end; nothing passes or fails. PIN=CPU runs the program on that one
# processor only (taskset), where a thread that waits for a lock the other
# keeps taking is starved the most.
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

# The tests' helpers: work (a scratch folder), saving_bytes, Xvfb.
source "$repo/tests/lib/test_lib.sh" "$build/pentra2" "$repo"
give_up() {
  echo "close_probe: $*" >&2
  exit 1
}
source "$helpers/xvfb_lib.sh"
program_pid=""
cleanup() {
  [[ -n $program_pid ]] && { kill -KILL "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null; }
  stop_xvfb
  remove_work
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
start_xvfb
export SDL_AUDIODRIVER=dummy PENTRA2_JOURNAL=off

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
    (($(saving_bytes "$program_pid" "$folder/pxpic") + 0 > ${AT:-100000})) && break
    sleep 0.002
  done
  local started=$EPOCHREALTIME
  case $1 in
    close) "$build/x_client" close "$window" ;;
    destroy) xdotool windowclose "$window" ;;
    kill) "$build/x_client" kill "$window" ;;
  esac
  local sent=$EPOCHREALTIME
  while kill -0 "$program_pid" 2>/dev/null; do
    [[ $(cut -d' ' -f3 "/proc/$program_pid/stat" 2>/dev/null) == Z ]] && break
    sleep 0.002
  done
  local ended=$EPOCHREALTIME
  wait "$program_pid" 2>/dev/null
  program_pid=""
  local save=whole
  cmp -s "$folder/pxpic/TESTER.PIC" "$work/old.pic" && save=cut
  echo "$(((${ended/./} - ${sent/./}) / 1000)) $save $(((${ended/./} - ${started/./}) / 1000))"
}

for how in "${hows[@]}"; do
  : >"$work/$how.times"
  for ((i = 0; i < trials; i++)); do trial "$how" >>"$work/$how.times"; done
  python3 - "$how" "$work/$how.times" <<'EOF'
import statistics, sys
how, path = sys.argv[1], sys.argv[2]
rows = [line.split() for line in open(path) if line.strip()]
whole = sum(r[1] == "whole" for r in rows)
if not rows:
    sys.exit(f"{how}: no trial worked")


def figures(ms):
    ms = sorted(ms)
    p90 = ms[min(len(ms) - 1, int(len(ms) * 0.9))]
    return f"min {ms[0]} median {statistics.median(ms):g} p90 {p90} max {ms[-1]}, {sum(m <= 100 for m in ms)} within 100"


print(f"{how}: {len(rows)} trials, ms {figures(int(r[0]) for r in rows)}; with the client "
      f"{figures(int(r[2]) for r in rows)}; {whole} Saves ran to their end")
EOF
done
