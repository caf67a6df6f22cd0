#!/usr/bin/env bash
# The window program's speed as a user sees it, under Xvfb with Mesa's
# software GL, each figure beside minimal programs measured in the same run
# (bench/minimal_sdl.cpp through an SDL renderer and through the window
# surface, bench/minimal_x11.cpp with plain Xlib and MIT-SHM): key press ->
# changed window pixels, CPU of the animated title and of the idle editor,
# exec -> first picture, peak RSS.
#
#   [BEFORE=OTHER_PENTRA2] bench/window_probe.sh [BUILD_DIR [SAMPLES [ROUNDS]]]
#
# BUILD_DIR (default build/) holds pentra2, x_probe, minimal_sdl and
# minimal_x11; SAMPLES (default 200) is the number of key presses per latency
# figure; ROUNDS (default 5) how often every program is measured, in turn,
# each figure then the median of the rounds'. BEFORE names another pentra2
# (an older build) measured beside it in each round. The figures are printed
# as a Markdown table with pentra2's over the window surface program's;
# nothing passes or fails.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
samples=${2:-200}
rounds=${3:-5}
before=${BEFORE:+$(realpath "$BEFORE")}
seconds=10      # each CPU figure of the animations
idle_seconds=5  # each idle figure
starts=3        # start-up runs per program and round
for tool in pentra2 x_probe minimal_sdl minimal_x11; do
  [[ -x $build/$tool ]] || { echo "window_probe: $build/$tool is missing (build with SDL2 and libxtst-dev)" >&2; exit 1; }
done
[[ -z $before || -x $before ]] || { echo "window_probe: $BEFORE is not a program" >&2; exit 1; }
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

# Each figure's values, one per round (or per start-up run), in files named
# after the figure and the program.
note() { echo "$3" >>"$work/values.$1.$2"; }
values() { cat "$work/values.$1.$2" 2>/dev/null; }

# cpu_use FIGURE PROGRAM SECONDS: the per cent of a core used by the program
# and by the X server over SECONDS.
cpu_use() {
  local a0 x0 t0 a1 x1 t1
  a0=$(cpu_ticks "$program_pid") x0=$(cpu_ticks "$xvfb_pid") t0=$(now)
  sleep "$3"
  a1=$(cpu_ticks "$program_pid") x1=$(cpu_ticks "$xvfb_pid") t1=$(now)
  awk -v a="$((a1 - a0))" -v x="$((x1 - x0))" -v t0="$t0" -v t1="$t1" -v hz="$ticks_per_second" \
    'BEGIN {t = t1 - t0; printf "%.1f %.1f\n", 100 * a / hz / t, 100 * x / hz / t}' >"$work/cpu.txt"
  read -r own x <"$work/cpu.txt"
  note "$1" "$2" "$own"
  note "$1-x" "$2" "$x"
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

# start_up PROGRAM FOLDER COMMAND [ARG...]: $starts start-up runs.
start_up() {
  local name=$1
  shift
  for ((run = 0; run < starts; run++)); do
    launch "$@"
    note start "$name" "$frame_ms"
    note shown "$name" "$window_ms"
    stop
  done
}

# latency PROGRAM: the median of $samples presses of 6 and 4 on $window.
latency() {
  "$build/x_probe" latency "$window" "$samples" 6 4 >"$work/latency.txt"
  read -r _ ms _ _ _ _ _ _ _ missed <"$work/latency.txt"
  note key "$1" "$ms"
  note missed "$1" "$missed"
}

# measure_pentra2 NAME PROGRAM: one round of a pentra2's figures.
measure_pentra2() {
  local name=$1 program=$2
  start_up "$name" "$work/draw" "$program"
  launch "$work/draw" "$program"
  sleep 1
  cpu_use anim "$name" "$seconds"
  "$build/x_probe" key "$window" Return
  sleep 1
  cpu_use idle "$name" "$idle_seconds"
  latency "$name"
  note rss "$name" "$(peak_rss_mb "$program_pid")"
  stop
}

# measure_minimal NAME PROGRAM MODE_SUFFIX: one round of a minimal program's.
measure_minimal() {
  local name=$1 program=$2 suffix=$3
  start_up "$name" "$work" "$program" "once$suffix"
  launch "$work" "$program" "anim$suffix"
  sleep 1
  cpu_use anim "$name" "$seconds"
  stop
  launch "$work" "$program" "key$suffix"
  sleep 1
  cpu_use idle "$name" "$idle_seconds"
  latency "$name"
  note rss "$name" "$(peak_rss_mb "$program_pid")"
  stop
}

programs=()
[[ -n $before ]] && programs+=(before)
programs+=(pentra2 renderer surface x11)
for ((round = 1; round <= rounds; round++)); do
  echo "window_probe: round $round of $rounds..." >&2
  [[ -n $before ]] && measure_pentra2 before "$before"
  measure_pentra2 pentra2 "$build/pentra2"
  measure_minimal renderer "$build/minimal_sdl" -renderer
  measure_minimal surface "$build/minimal_sdl" -surface
  measure_minimal x11 "$build/minimal_x11" ""
done

# figure FIGURE PROGRAM: the median, and the rounds' values beside it.
figure() {
  local m
  m=$(values "$1" "$2" | median)
  case $1 in
    key) echo "$m ms (rounds: $(values key "$2" | tr '\n' ' ' | sed 's/ $//'); missed $(values missed "$2" | awk '{s += $1} END {print s}'))" ;;
    anim | idle) echo "$m % (rounds: $(values "$1" "$2" | tr '\n' ' ' | sed 's/ $//'); X server $(values "$1-x" "$2" | median) %)" ;;
    start) echo "$m ms (fastest $(values start "$2" | sort -n | head -1); window shown after $(values shown "$2" | median))" ;;
    rss) echo "$m MB" ;;
  esac
}
# ratio FIGURE: pentra2's median over the window surface program's.
ratio() {
  awk -v a="$(values "$1" pentra2 | median)" -v b="$(values "$1" surface | median)" \
    'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}'
}

renderer=$(sed -n 's/^minimal_sdl: renderer //p' "$work/program.err" | head -1)
echo
echo "Window figures ($(nproc) cores, Xvfb 1280x1024x24, 960x720 window${renderer:+, SDL renderer: $renderer};" \
  "medians of $rounds rounds, $samples key presses a round, CPU over ${seconds} s (idle ${idle_seconds} s)," \
  "start-up $starts runs a round):"
echo
header="| figure |"
[[ -n $before ]] && header+=" pentra2 before ($BEFORE) |"
header+=" pentra2 | minimal SDL, renderer | minimal SDL, window surface | minimal Xlib + MIT-SHM | pentra2 / window surface |"
echo "$header"
echo "$header" | sed 's/[^|][^|]*|/---|/g'
row() {
  local line="| $1 |" name
  for name in "${programs[@]}"; do line+=" $(figure "$2" "$name") |"; done
  echo "$line $(ratio "$2") |"
}
row "key press -> changed window pixels" key
row "animated title / 70 Hz animation of 150 rows, CPU of a core" anim
row "idle editor / idle window, CPU of a core" idle
row "exec -> first picture in the window, median of $((starts * rounds))" start
row "peak RSS (VmHWM)" rss
