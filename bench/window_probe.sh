#!/usr/bin/env bash
# The window program's speed as a user sees it, under Xvfb with Mesa's
# software GL, each figure beside a minimal SDL program measured in the same
# run (bench/minimal_sdl.cpp): key press -> changed window pixels, CPU of the
# animated title and of the idle editor, exec -> first picture, peak RSS.
#
#   bench/window_probe.sh [BUILD_DIR [SAMPLES]]
#
# BUILD_DIR (default build/) holds pentra2, x_probe and minimal_sdl; SAMPLES
# (default 200) is the number of key presses per latency figure. The figures
# are printed as a Markdown table; nothing passes or fails.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
samples=${2:-200}
seconds=5       # each CPU figure
idle_seconds=10 # the idle figure, whose ticks are few
starts=11       # start-up runs per program, the median shown
for tool in pentra2 x_probe minimal_sdl; do
  [[ -x $build/$tool ]] || { echo "window_probe: $build/$tool is missing (build with SDL2 and libxtst-dev)" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "window_probe: Xvfb is missing (apt-get install xvfb)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  if [[ -n $program_pid ]]; then
    kill -KILL "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  if [[ -n $xvfb_pid ]]; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb_pid=$!
for _ in {1..100}; do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "window_probe: Xvfb did not start: $(cat "$work/xvfb.err")" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export SDL_VIDEODRIVER=x11
unset WAYLAND_DISPLAY

# pentra2's drawing folder.
mkdir -p "$work/draw/pxpic"
cp -r "$repo/pxdat" "$work/draw/"

ticks_per_second=$(getconf CLK_TCK)
now() { date +%s.%N; }
# utime + stime of a process, in clock ticks.
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
peak_rss_mb() { awk '/^VmHWM:/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
median() { sort -n | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# cpu_use KEY SECONDS: figure[KEY] from the per cent of a core used by the
# program and by the X server over SECONDS.
cpu_use() {
  local a0 x0 t0 a1 x1 t1
  a0=$(cpu_ticks "$program_pid") x0=$(cpu_ticks "$xvfb_pid") t0=$(now)
  sleep "$2"
  a1=$(cpu_ticks "$program_pid") x1=$(cpu_ticks "$xvfb_pid") t1=$(now)
  awk -v a="$((a1 - a0))" -v x="$((x1 - x0))" -v t0="$t0" -v t1="$t1" -v hz="$ticks_per_second" \
    'BEGIN {t = t1 - t0; printf "%.1f %.1f\n", 100 * a / hz / t, 100 * x / hz / t}' >"$work/cpu.txt"
  read -r own x <"$work/cpu.txt"
  figure[$1]="$own % (X server $x %)"
}

# launch FOLDER PROGRAM [ARG...]: starts it through x_probe; sets
# program_pid, window, window_ms (exec -> window exists) and frame_ms
# (exec -> first non-black pixel in it).
launch() {
  local folder=$1 result=$work/start.txt
  shift
  rm -f "$result"
  (exec "$build/x_probe" start "$result" "$folder" "$@" </dev/null >>"$work/program.out" 2>>"$work/program.err") &
  program_pid=$!
  for _ in {1..250}; do [[ -s $result ]] && break; sleep 0.1; done
  [[ -s $result ]] || { echo "window_probe: no start-up figures for $*: $(tail -3 "$work/program.err")" >&2; exit 1; }
  read -r _ window _ window_ms _ frame_ms <"$result"
  [[ $frame_ms != -1.0 ]] || { echo "window_probe: $* showed no picture: $(tail -3 "$work/program.err")" >&2; exit 1; }
}

stop() {
  kill -TERM "$program_pid" 2>/dev/null
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
}

# start_up KEY FOLDER PROGRAM [ARG...]: figure[start,KEY] from the medians
# of $starts runs.
start_up() {
  local key=$1 windows=() frames=()
  shift
  for ((run = 0; run < starts; run++)); do
    launch "$@"
    windows+=("$window_ms") frames+=("$frame_ms")
    stop
  done
  figure[start,$key]="$(printf '%s\n' "${frames[@]}" | median) ms (fastest $(printf '%s\n' "${frames[@]}" | sort -n | head -1); window shown after $(printf '%s\n' "${windows[@]}" | median))"
}

# latency KEY: figure[key,KEY] from $samples presses of 6 and 4 on $window.
latency() {
  "$build/x_probe" latency "$window" "$samples" 6 4 >"$work/latency.txt"
  figure[key,$1]=$(awk '{printf "%.2f ms (%.2f-%.2f, %d samples, %d missed)", $2, $4, $6, $8, $10}' "$work/latency.txt")
}

minimal=$build/minimal_sdl
declare -A figure

echo "window_probe: start-up ($starts runs each)..." >&2
start_up pentra2 "$work/draw" "$build/pentra2"
for path in renderer surface; do start_up "$path" "$work" "$minimal" "once-$path"; done

echo "window_probe: pentra2: title, editor, key presses..." >&2
launch "$work/draw" "$build/pentra2"
sleep 1
cpu_use anim,pentra2 "$seconds"
"$build/x_probe" key "$window" Return
sleep 1
cpu_use idle,pentra2 "$idle_seconds"
latency pentra2
figure[rss,pentra2]="$(peak_rss_mb "$program_pid") MB"
stop

echo "window_probe: minimal SDL programs..." >&2
for path in renderer surface; do
  launch "$work" "$minimal" "anim-$path"
  sleep 1
  cpu_use "anim,$path" "$seconds"
  stop
  launch "$work" "$minimal" "key-$path"
  sleep 1
  cpu_use "idle,$path" "$idle_seconds"
  latency "$path"
  figure[rss,$path]="$(peak_rss_mb "$program_pid") MB"
  stop
done

renderer=$(sed -n 's/^minimal_sdl: renderer //p' "$work/program.err" | head -1)
echo
echo "Window figures ($(nproc) cores, Xvfb 1280x1024x24, 960x720 window${renderer:+, SDL renderer: $renderer}):"
echo
echo "| figure | pentra2 | minimal SDL, renderer | minimal SDL, window surface |"
echo "|---|---|---|---|"
row() { echo "| $1 | ${figure[$2,pentra2]} | ${figure[$2,renderer]} | ${figure[$2,surface]} |"; }
row "key press -> changed window pixels, median (min-max)" key
row "animated title / 70 Hz 320x200 animation, CPU of a core" anim
row "idle editor / idle window, CPU of a core" idle
row "exec -> first picture in the window, median of $starts" start
row "peak RSS (VmHWM)" rss
