#!/usr/bin/env bash
# The window's picture on two presentation paths, pixel by pixel, under Xvfb:
# the title, the editor and the Load listing at 960x720, at other window
# sizes and at the screen's size (what fullscreen gives; the window is sized
# directly rather than through Alt+Enter), each capture compared with
# the screen scaled as the GPU path draws it (tests/lib/window_pixels.py)
# and with the same capture of the other program. The editor and listing
# are compared with the program's own F12 screenshot (the listing shows the
# disk's free space, which changes between runs), the title with the one of
# the headless program's first 300 title frames nearest to it.
#
#   bench/window_compare.sh OLD_PENTRA2 NEW_PENTRA2 [HEADLESS]
#
# Programs are named by absolute paths. Each runs as it chooses its path; OLD_PENTRA2 may be
# "env SDL_RENDER_DRIVER=opengl build/pentra2" (quoted) for the GPU path.
# KEEP=1 keeps the captures. HEADLESS (default: pentra2-headless beside NEW_PENTRA2) makes the screens
# the captures are compared with; window_capture (tests/lib/window_capture.c, built with the window
# program) beside it captures the window. Prints a Markdown table; nothing passes or fails.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
old=$1 new=$2
headless=$(realpath "${3:-$(dirname "${new##* }")/pentra2-headless}")
pixels=$repo/tests/lib/window_pixels.py
window_capture=$(dirname "$headless")/window_capture
[[ -x $window_capture ]] || { echo "window_compare: $window_capture is missing (built with the window program and the tests)" >&2; exit 1; }
sizes=("960x720" "800x500" "1100x900" "1280x1024")

work=$(mktemp -d)
xvfb_pid="" program_pid=""
cleanup() {
  [[ -n $program_pid ]] && { kill -CONT "$program_pid" 2>/dev/null; kill -KILL "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null; }
  [[ -n $xvfb_pid ]] && { kill -TERM "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
  if [[ -n ${KEEP:-} ]]; then echo "window_compare: captures kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb_pid=$!
for _ in {1..100}; do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY

folder() {
  mkdir -p "$work/$1/pxpic"
  cp -r "$repo/pxdat" "$work/$1/"
}

# The headless program's title frames.
folder refs
script=""
for ((f = 0; f < 300; f++)); do script+="{snap $(printf 'title%03d' "$f").png}{wait 1}"; done
(cd "$work/refs" && "$headless" --dir . --keys "$script" --redirected >/dev/null 2>&1) || true

resize() {
  xdotool windowsize --sync "$window" "${1%x*}" "${1#*x}" 2>/dev/null || xdotool windowsize "$window" "${1%x*}" "${1#*x}"
  sleep 0.6
}

# screenshot TAG-SCREEN: F12, then the screenshot it wrote as TAG-SCREEN.png.
screenshot() {
  local folder=$work/${1%%-*}
  xdotool key F12
  for _ in {1..50}; do
    shot=$(ls "$folder"/pentra2-*.png 2>/dev/null | head -1)
    [[ -n $shot ]] && break
    sleep 0.1
  done
  sleep 0.2
  mv "$shot" "$work/$1.png"
}

# capture NAME: the window, the program stopped so that no frame tears it.
capture() {
  kill -STOP "$program_pid"
  "$window_capture" "$window" "$work/$1.ppm"
  kill -CONT "$program_pid"
}

# run_program TAG COMMAND...: captures TAG-SCREEN-SIZE.ppm of each screen.
run_program() {
  local tag=$1 size
  shift
  folder "$tag"
  (cd "$work/$tag" && exec "$@" </dev/null >/dev/null 2>"$work/$tag.err") &
  program_pid=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Pentra 2$' | head -1)
  xdotool windowmove --sync "$window" 0 0
  xdotool windowfocus --sync "$window"
  sleep 0.5
  for screen in title editor listing; do
    [[ $screen == title ]] || screenshot "$tag-$screen"
    for size in "${sizes[@]}"; do
      resize "$size"
      capture "$tag-$screen-$size"
    done
    xdotool windowsize --sync "$window" 960 720 2>/dev/null || true
    case $screen in
      title) xdotool key Return ;;
      editor) xdotool key l ;;
    esac
    sleep 0.8
  done
  kill -TERM "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
}

# shellcheck disable=SC2086  # a program may come with env and its variables
run_program old $old
# shellcheck disable=SC2086
run_program new $new

echo "| screen | window | old vs reference | new vs reference | old vs new |"
echo "|---|---|---|---|---|"
for screen in title editor listing; do
  for size in "${sizes[@]}"; do
    o=$work/old-$screen-$size.ppm n=$work/new-$screen-$size.ppm
    read -r _ w h _ < <(head -c 20 "$n" | tr '\n' ' ') || true
    if [[ $screen == title ]]; then
      vo=$(python3 "$pixels" best "$o" "$work"/refs/title*.png)
      vn=$(python3 "$pixels" best "$n" "$work"/refs/title*.png)
      on="(frames differ)"
    else
      vo=$(python3 "$pixels" against "$work/old-$screen.png" "$o")
      vn=$(python3 "$pixels" against "$work/new-$screen.png" "$n")
      on=$(python3 "$pixels" diff "$o" "$n")
    fi
    echo "| $screen | $size ($w x $h) | $vo | $vn | $on |"
  done
done
