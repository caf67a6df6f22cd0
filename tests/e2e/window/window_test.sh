#!/usr/bin/env bash
# The window program under Xvfb: F12 writes the editor screen as an indexed
# PNG and is not passed on to the program, the window shows that screen
# scaled as the GPU path draws it (within one level; Xvfb has no GPU, so the
# CPU draws it), the rows a key changed too, F1 and F2 lay the key card and
# the palette over it without the program seeing a key, Alt+Enter twice
# leaves the window as it was and the picture fitting it (also with SDL's
# renderer drawing), the window has the
# package's icon, "q" ends it with status 0, SDL's
# disk audio driver records the start-up tune with the right pitches and
# timing, F12 follows no dangling link planted at the names it would take,
# and a window manager's close request ends the program too.
# Started with $1 = pentra2-headless (pentra2 is beside it), $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"
source "$helpers/window_lib.sh"

# The command line: --help and --version answer and exit before any window;
# any other argument is refused with one line and status 2.
while IFS='|' read -r args status wanted; do
  checks=$((checks + 1))
  read -ra words <<<"$args"
  out=$(DISPLAY= "$program" "${words[@]}" 2>&1)
  got=$?
  ((got == status)) && [[ $out == *"$wanted"* ]] ||
    fail "pentra2 $args: status $got, said '$out'; wanted $status and '$wanted'"
done <<'EOF'
--help|0|usage: pentra2 [--help | --version | --resume [JOURNAL]]
--version|0|pentra2 1.
--colour 3|2|pentra2: takes no arguments (only --help, --version or --resume [JOURNAL]), not --colour
--help --version|2|takes no arguments
EOF
checks=$((checks + 1))
[[ $(DISPLAY= "$program" nosuch 2>&1 | wc -l) == 1 ]] || fail "pentra2 nosuch: more than one line"

reference fresh '{Enter}'
reference moved '{Enter}6666 '

start_xvfb

# Started where there is no title image, the program stops as it must ("Path
# not found"), and the terminal is told what is missing and what makes a
# drawing folder.
mkdir -p "$work/no_title"
checks=$((checks + 1))
(cd "$work/no_title" && PENTRA2_JOURNAL=off SDL_AUDIODRIVER=dummy timeout 20 "$program" </dev/null \
  >"$work/no_title.out" 2>"$work/no_title.err")
grep -q "^Path not found in module PENTRA2  at address" "$work/no_title.out" &&
  grep -q "no title image pxdat/PENTRA2.DAT; pentra2-start makes a drawing folder" "$work/no_title.err" ||
  fail "no title image: $(cat "$work/no_title.out" "$work/no_title.err")"

# shown_as SCREEN [LEVELS]: the window shows the screenshot SCREEN scaled,
# within LEVELS levels, one unless told (the present may follow the
# screenshot by a frame).
shown_as() {
  local result
  for _ in {1..20}; do
    "$window_capture" "$window" "$work/window.ppm" || return 1
    result=$(python3 "$helpers/window_pixels.py" against "$1" "$work/window.ppm")
    [[ $result =~ ^max\ ([0-9]+)\  ]] && ((BASH_REMATCH[1] <= ${2:-1})) && return 0
    sleep 0.1
  done
  echo "$result"
  return 1
}

# The first run: the title, Enter, a screenshot of the new editor, four
# moves right and a space, another screenshot, the tune recorded, "q".
started=$(date +%Y%m%d-%H%M%S)
start_program draw SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
find_window || give_up "no window titled Pentra 2 within 10 s"
timeout 5 xdotool key Return || give_up "xdotool cannot send keys"

# The window's icon, for the window manager: the package's 64-pixel icon.
checks=$((checks + 1))
"$x_client" icon "$window" >"$work/icon.txt" || fail "the window has no icon"
python3 - "$work/icon.txt" "$source_dir/packaging/icons/pentra2-64.png" "$helpers" <<'EOF_ICON' || fail "the window's icon is not packaging/icons/pentra2-64.png"
import sys
sys.path.insert(0, sys.argv[3])
from screen import Screen
lines = open(sys.argv[1]).read().split()
icon = Screen(sys.argv[2])
wanted = [0xFF000000 | r << 16 | g << 8 | b for r, g, b in (icon.palette[v] for v in icon.pixels)]
sys.exit([int(lines[0]), int(lines[1])] != [icon.width, icon.height] or [int(v, 16) for v in lines[2:]] != wanted)
EOF_ICON

checks=$((checks + 1))
shoot_until "$work/fresh.png" || give_up "F12: no screenshot of the editor's first screen within 10 s"
fresh_shot=$shot
checks=$((checks + 1))
shown=$(shown_as "$fresh_shot") || fail "the window does not show the editor's screen scaled: $shown"
read -r -a header <<<"$(screen header "$fresh_shot")"
[[ ${header[*]} == "320 200 8 3 256" ]] ||
  fail "screenshot is not a 320x200 8-bit indexed PNG with 256 colours: ${header[*]}"
expect_screen "$fresh_shot" <<'EOF'
# The canvas frame in colour 3 around an empty canvas.
only 3 5 25 314 25
only 3 314 25 314 165
only 3 5 165 314 165
only 3 5 25 5 165
only 0 6 26 313 164
text 1 2 30 |F|
text 1 3 2 |lood|
# No key pass has run: the colour is still in 6 and there is no cursor pixel.
text 2 17 6 |3|
px 150 110 0
pal 0 0 0 0
pal 2 0 170 0
pal 3 0 170 170
pal 6 170 85 0
pal 15 255 255 255
pal 30 227 227 227
EOF

# Had F12 reached the program, its pass would by now have drawn the cursor
# pixel and reprinted the colour: the screen stays the editor's first one.
sleep 0.5
checks=$((checks + 1))
if shoot; then
  same_screen "$shot" "$work/fresh.png" || fail "F12 reached the program: $(basename "$shot") differs from the first screen"
else
  fail "F12: no second screenshot"
fi

# F1 and F2 lay the host's help over the window (the key card, the palette):
# the window shows more than the program's screen, F12 still writes that
# screen, and no key pressed meanwhile reaches the program: the first
# editor screen stays without its cursor pixel, and the q that hides the
# card does not quit. Once hidden, the window shows the screen unchanged.
# help_shown SCREEN: the window shows something over SCREEN; its capture
# is then $work/help.ppm.
help_shown() {
  local result
  for _ in {1..20}; do
    "$window_capture" "$window" "$work/help.ppm" || return 1
    result=$(python3 "$helpers/window_pixels.py" against "$1" "$work/help.ppm")
    [[ $result =~ ^max\ [01]\  ]] || return 0
    sleep 0.1
  done
  return 1
}
while read -r name keys; do
  show=${keys% *} hide=${keys##* }
  read -ra show_keys <<<"$show"
  timeout 5 xdotool key "${show_keys[@]}" || give_up "xdotool cannot send keys"
  checks=$((checks + 1))
  help_shown "$fresh_shot" || fail "$name: $show shows nothing over the program's screen"
  # F2 over the card: the palette, once the second key is worked through.
  if [[ $name == switched ]]; then
    for _ in {1..20}; do
      [[ $(python3 "$helpers/window_pixels.py" diff "$work/palette.ppm" "$work/help.ppm") == "max 0 "* ]] && break
      sleep 0.1
      "$window_capture" "$window" "$work/help.ppm"
    done
  fi
  cp "$work/help.ppm" "$work/$name.ppm"
  checks=$((checks + 1))
  shoot && same_screen "$shot" "$work/fresh.png" || fail "$name: F12 over the help is not the program's first screen"
  timeout 5 xdotool key "$hide" || give_up "xdotool cannot send keys"
  checks=$((checks + 1))
  shown=$(shown_as "$fresh_shot") || fail "$name: after $hide the window does not show the program's screen: $shown"
  running || give_up "$name: the $hide that hid the help reached the program: it ended"
done <<'EOF_HELP'
card F1 q
palette F2 F2
switched F1 F2 x
card_again F1 F1
EOF_HELP
checks=$((checks + 1))
[[ $(python3 "$helpers/window_pixels.py" diff "$work/card.ppm" "$work/palette.ppm") != "max 0 "* ]] ||
  fail "the key card and the palette look the same"
[[ $(python3 "$helpers/window_pixels.py" diff "$work/palette.ppm" "$work/switched.ppm") == "max 0 "* ]] ||
  fail "F2 over the key card does not show the palette"
sleep 0.5
checks=$((checks + 1))
shoot && same_screen "$shot" "$work/fresh.png" || fail "a key of the help reached the program: $(basename "$shot") differs from the first screen"

# fullscreen_twice PATH [LEVELS]: Alt+Enter twice, full screen (with no
# window manager on Xvfb the window covers the display by itself), then the
# window as it was; each time the window shows the screen scaled to the
# size it has (within LEVELS levels, as shown_as).
fullscreen_twice() {
  local size wanted
  for wanted in 1024x768 960x720; do
    timeout 5 xdotool key alt+Return || give_up "xdotool cannot send keys"
    checks=$((checks + 1))
    wait_until 5 eval '[[ $(window_size) == "$wanted" ]]' || fail "$1: after Alt+Enter the window is $(window_size), not $wanted"
    checks=$((checks + 1))
    shown=$(shown_as "$fresh_shot" "${2:-1}") || fail "$1: the window at $wanted does not show the screen scaled to it: $shown"
  done
}
window_size() {
  local WIDTH HEIGHT
  eval "$(timeout 5 xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
  echo "${WIDTH}x$HEIGHT"
}
fullscreen_twice "the CPU's path"

timeout 5 xdotool key 6 6 6 6 space || give_up "xdotool cannot send keys"
checks=$((checks + 1))
shoot_until "$work/moved.png" || give_up "F12: no screenshot of the editor after 6666 and space within 10 s"
checks=$((checks + 1))
shown=$(shown_as "$shot") || fail "the window does not show the rows the keys changed: $shown"
expect_screen "$shot" <<'EOF'
# The cursor pixel four steps of 5 right of (150, 110), its coordinates in 4.
px 170 110 3
px 150 110 0
count 3 6 26 313 164 1
text 3 12 1 |X:|
text 3 15 4 |170|
text 3 25 4 |110|
text 2 17 3 |3|
only 3 5 25 314 25
text 1 2 30 |F|
pal 3 0 170 170
pal 15 255 255 255
EOF

checks=$((checks + 1))
finished=$(date +%Y%m%d-%H%M%S)
listed=$(cd "$work/draw" && ls pentra2-*.png | sort)
[[ $listed == "$(printf '%s\n' "${shots[@]}" | sort)" ]] ||
  fail "the folder holds other screenshots than F12 made: $listed"
for name in "${shots[@]}"; do
  if [[ ! $name =~ ^pentra2-([0-9]{8}-[0-9]{6})(-[0-9]+)?\.png$ ]]; then
    fail "screenshot name $name"
  elif [[ ${BASH_REMATCH[1]} < $started || ${BASH_REMATCH[1]} > $finished ]]; then
    fail "screenshot $name not stamped with the time it was made ($started to $finished)"
  fi
done

checks=$((checks + 1))
wait_until 5 eval '[[ $(title) == "Pentra 2" ]]' || fail "window title still $(title)"

# 1.5 s of sound hold the whole tune and silence after it.
checks=$((checks + 1))
wait_until 15 eval '(($(stat -c %s "$work/audio.raw") >= 48000 * 2 * 3 / 2))' ||
  fail "audio.raw did not reach 1.5 s"

timeout 5 xdotool key q || give_up "xdotool cannot send keys"
checks=$((checks + 1))
wait_for_end || give_up "q: pentra2 still running after 10 s"
[[ $status == 0 ]] || fail "q: exit status $status"
checks=$((checks + 1))
[[ -z $(xdotool search --name '^Pentra 2' 2>/dev/null) ]] || fail "q: the window is still there"
checks=$((checks + 1))
[[ $(cat "$work/draw.out") == $'Please Wait\r\nFiles To Open: Pentra2.dat\r\nLoading Graphic File 1...\r' ]] ||
  fail "console output: $(od -c "$work/draw.out" | head -5)"
grep -v '^CRITICAL: ' "$work/draw.err" >&2 && fail "pentra2 reported on standard error"

# The tune as the audio callback made it: mono, signed 16-bit, at the 48000
# samples a second pentra2 asks for (the disk driver takes any rate). Each
# note is 42 ticks of tone and 6 of rest; the first note starts when it is
# played, between two ticks, so it and its spacing may be short by up to a tick.
checks=$((checks + 1))
python3 - "$work/audio.raw" >"$work/tune.report" 2>&1 <<'EOF'
import array, sys

rate = 48000
tick = 2048 / 1193182
divisors = [1139, 1015, 904, 854, 760, 677, 603, 677, 1015, 904, 854, 904, 1139]
samples = array.array("h")
with open(sys.argv[1], "rb") as f:
    samples.frombytes(f.read())
if sys.byteorder == "big":
    samples.byteswap()
problems = []

# Notes: runs of sound apart by at least 1 ms of exact silence.
notes, start, last = [], None, 0
for i, v in enumerate(samples):
    if v != 0:
        if start is None:
            start = i
        last = i
    elif start is not None and i - last >= rate // 1000:
        notes.append((start, last + 1))
        start = None
if start is not None:
    problems.append("sound still going at the end of the recording")
if len(notes) != len(divisors):
    sys.exit(f"{len(notes)} notes, expected {len(divisors)}: {notes[:20]}")

def ms(seconds):
    return f"{seconds * 1000:.2f} ms"

for n, ((begin, end), divisor) in enumerate(zip(notes, divisors), 1):
    note = samples[begin:end]
    rising = [begin + i - 1 + -note[i - 1] / (note[i] - note[i - 1])
              for i in range(1, len(note)) if note[i - 1] < 0 <= note[i]]
    hz = (len(rising) - 1) * rate / (rising[-1] - rising[0])
    wanted = 1193182 / divisor
    if abs(hz - wanted) > wanted * 0.01:
        problems.append(f"note {n}: {hz:.1f} Hz, expected {wanted:.1f} (divisor {divisor})")
    length = (end - begin) / rate
    shortest = 42 * tick - (tick if n == 1 else 0) - 0.001
    if not shortest <= length <= 42 * tick + 0.003:
        problems.append(f"note {n} sounds {ms(length)}, expected 42 ticks = {ms(42 * tick)} and its fade")
    peak = max(abs(v) for v in note)
    if not 1000 < peak < 32767:
        problems.append(f"note {n}: peak {peak}")
    edges = list(note[:3]) + list(note[-3:])
    if max(abs(v) for v in edges) > peak / 4:
        problems.append(f"note {n} starts or ends with a click: {edges}, peak {peak}")

for n in range(1, len(notes)):
    spacing = (notes[n][0] - notes[n - 1][0]) / rate
    shortest = 48 * tick - (tick if n == 1 else 0) - 0.001
    if not shortest <= spacing <= 48 * tick + 0.001:
        problems.append(f"notes {n} and {n + 1} start {ms(spacing)} apart, expected 48 ticks = {ms(48 * tick)}")

whole = (notes[-1][1] - notes[0][0]) / rate + 6 * tick
if abs(whole - 624 * tick) > 0.005:
    problems.append(f"the tune lasts {ms(whole)}, expected 624 ticks = {ms(624 * tick)}")
sys.exit("\n".join(problems) if problems else None)
EOF
(($? == 0)) || fail "the recorded tune: $(cat "$work/tune.report")"

# Full screen on and off again with SDL's renderer drawing (the GPU's path).
start_program renderer SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
find_window || give_up "renderer: no window titled Pentra 2 within 10 s"
timeout 5 xdotool key Return || give_up "xdotool cannot send keys"
checks=$((checks + 1))
shoot_until "$work/fresh.png" || give_up "renderer: no screenshot of the editor's first screen within 10 s"
fresh_shot=$shot
# SDL's software renderer rounds its smoothing otherwise, by up to 4 levels.
fullscreen_twice "the renderer's path" 4
timeout 5 xdotool key q || give_up "xdotool cannot send keys"
checks=$((checks + 1))
wait_for_end || give_up "renderer: q: pentra2 still running after 10 s"

# The second run: F12 on the title where dangling links stand at the names
# the screenshots of the next seconds would take: none is followed (nothing
# appears where they point), the links stay, and the shot takes the next
# free name. Then a close request from the window manager's side while the
# title is showing (xdotool's windowclose would destroy the window instead).
start_program closed SDL_AUDIODRIVER=dummy
mkdir -p "$work/outside"
first_link=$((EPOCHSECONDS - 1))  # once: the clock may tick during the loop
for ((t = first_link; t < first_link + 21; t++)); do
  ln -s "$work/outside/$t.png" "$work/closed/pentra2-$(date -d "@$t" +%Y%m%d-%H%M%S).png"
done
checks=$((checks + 1))
if ! find_window; then
  fail "second run: no window titled Pentra 2 within 10 s"
elif ! shoot; then
  fail "F12 over dangling links: no screenshot"
else
  [[ -f $shot && ! -L $shot && $(basename "$shot") == pentra2-*-2.png ]] || fail "F12 over dangling links wrote $(basename "$shot")"
  [[ -z $(ls -A "$work/outside") ]] || fail "F12 followed a dangling link: $(ls -A "$work/outside")"
  [[ $(find "$work/closed" -maxdepth 1 -name 'pentra2-*.png' -type l -xtype l | wc -l) == 21 ]] ||
    fail "F12 replaced a link: $(ls -l "$work/closed")"
fi
checks=$((checks + 1))
if ! find_window; then
  fail "second run: no window titled Pentra 2 within 10 s"
elif ! timeout 5 "$x_client" close "$window"; then
  fail "x_client close failed"
elif ! wait_for_end; then
  fail "close request: pentra2 still running after 10 s"
elif [[ $status != 0 ]]; then
  fail "close request: exit status $status"
fi

finish
