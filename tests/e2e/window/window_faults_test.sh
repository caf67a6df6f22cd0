#!/usr/bin/env bash
# The window program tried from outside, under Xvfb:
# - without a window system it says what is missing in one line on standard
#   error and ends with status 1 before writing anything; a video driver the
#   user names (offscreen) is kept;
# - without a sound device nothing of the sound library reaches standard error;
# - a burst of keys thick with Ctrl and Alt chords leaves the screen the same
#   keys give through pentra2-headless (WINDOW_BURST_KEYS keys, 3000 unless
#   told: 10000 take xdotool about 5 s);
# - Alt + keypad codes typed while the window is resized under the pointer
#   arrive whole;
# - a key typed into the window the moment it is mapped is not lost;
# - SIGTERM, SIGHUP, SIGINT, the window destroyed by another client and its
#   display connection killed end the program as Quit does: status 0,
#   nothing said, the key journal finished with its last waits; during a
#   long Save too, keeping the old picture, and so does the window manager's
#   close request.
# Started with $1 = pentra2-headless (pentra2 is beside it), $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"
source "$helpers/window_lib.sh"
burst_keys=${WINDOW_BURST_KEYS:-3000}

# expect_end WHAT NAME STATUS OUT ERR: the run NAME ended with STATUS (124:
# still running after 10 s), standard output OUT and standard error ERR
# (each without its last line end).
expect_end() {
  checks=$((checks + 1))
  local what=$1 name=$2
  if [[ $status != "$3" ]]; then
    fail "$what: exit status $status, expected $3"
  elif [[ $(cat "$work/$name.out") != "$4" ]]; then
    fail "$what: console output: $(od -c "$work/$name.out" | head -n 5)"
  elif [[ $(cat "$work/$name.err") != "$5" ]]; then
    fail "$what: standard error: $(head -n 5 "$work/$name.err")"
  fi
}

# expect_quiet_quit HOW: the program ended as Quit does, with status 0 and
# nothing written but the start-up text: no report, nothing on standard error.
expect_quiet_quit() { expect_end "$1" "$program_name" 0 "${startup_text%$'\n'}" ""; }

# run_without_window NAME VAR=VALUE...: pentra2 in the folder NAME with no
# window system in the environment but what is given; its status in status.
run_without_window() {
  local name=$1
  shift
  make_shipped_folder "$name"
  (cd "$work/$name" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR "$@" \
    timeout 10 "$program" </dev/null >"$work/$name.out" 2>"$work/$name.err")
  status=$?
}

# Before Xvfb: no display at all, and a display nobody serves.
while read -r name variables expected; do
  [[ $variables == - ]] && variables=""
  # shellcheck disable=SC2086 # the variables are words
  run_without_window "$name" SDL_AUDIODRIVER=dummy $variables
  expect_end "$name" "$name" 1 "" "pentra2: no window can be shown: $expected"
done <<'EOF'
no_display - neither DISPLAY nor WAYLAND_DISPLAY is set
no_server DISPLAY=:9999 cannot connect to the display DISPLAY=:9999
EOF

# A driver named by the user is used, windowless or not; SIGTERM ends it.
start_program named_driver -u DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
wait_until 10 grep -qs 'Loading Graphic File 1' "$work/named_driver.out" ||
  fail "SDL_VIDEODRIVER=offscreen: no start-up text within 10 s: $(head -n 3 "$work/named_driver.err")"
kill -TERM "$program_pid"
wait_for_end
expect_quiet_quit "SIGTERM with SDL_VIDEODRIVER=offscreen"

start_xvfb
reference fresh '{Enter}'

# No sound device (none here, or one ALSA cannot have): the program runs
# silently, and nothing of ALSA's reaches standard error.
start_program silent AUDIODEV=hw:99
find_window || give_up "no sound device: no window titled Pentra 2 within 10 s"
timeout 5 xdotool key Return || give_up "xdotool cannot send keys"
shoot_until "$work/fresh.png" || give_up "no sound device: no screenshot of the editor within 10 s"
timeout 5 xdotool key q
wait_for_end || give_up "no sound device: q did not end the program within 10 s"
expect_quiet_quit "no sound device"

# The chord burst, through the window and through pentra2-headless.
python3 "$helpers/chord_burst.py" 10 "$burst_keys" >"$work/burst.keys"
burst_script=$(sed -n 1p "$work/burst.keys")
read -r -a burst_xkeys < <(sed -n 2p "$work/burst.keys")
reference burst_headless "{Enter}$burst_script"
start_program burst SDL_AUDIODRIVER=dummy
find_window || give_up "burst: no window titled Pentra 2 within 10 s"
timeout 5 xdotool key Return || give_up "xdotool cannot send keys"
timeout 60 xdotool key --delay 0 "${burst_xkeys[@]}" || give_up "xdotool cannot send the burst"
checks=$((checks + 1))
if ! running; then
  fail "burst of $burst_keys keys: the program ended: $(tail -n 1 "$work/burst.out")"
else
  shoot_until "$work/burst_headless.png" ||
    fail "burst of $burst_keys keys: the window's screen is not pentra2-headless's: $(
      echo "same $work/burst_headless.png 0 0 319 199" | screen check "$shot" 2>&1 | head -n 1)"
  timeout 5 xdotool key q
  wait_for_end || give_up "burst: q did not end the program within 10 s"
  expect_quiet_quit "burst"
fi

# Alt + keypad codes typed while the window is resized again and again under
# the pointer (each time the pointer enters the window, SDL makes up key
# releases from the keyboard as it is by then): every code reaches the
# program whole, as the key journal shows. The codes have three different
# digits: xdotool holds a chord's keys down together, and a digit pressed
# again while it is held is a repeat.
codes=()
alt_xkeys=()
pad=(KP_Insert KP_End KP_Down KP_Next KP_Left KP_Begin KP_Right KP_Home KP_Up KP_Prior)
RANDOM=7
while ((${#codes[@]} < ${WINDOW_ALT_CODES:-600})); do
  code=$((128 + RANDOM % 127))
  [[ ${code:0:1} != "${code:1:1}" && ${code:0:1} != "${code:2:1}" && ${code:1:1} != "${code:2:1}" ]] || continue
  codes+=("$code")
  alt_xkeys+=("alt+${pad[${code:0:1}]}+${pad[${code:1:1}]}+${pad[${code:2:1}]}")
done
start_program alt_storm SDL_AUDIODRIVER=dummy
find_window || give_up "Alt codes: no window titled Pentra 2 within 10 s"
timeout 5 xdotool key Return || give_up "xdotool cannot send keys"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 850)) $((Y + 650))
(while :; do xdotool windowsize "$window" 700 500 windowsize "$window" 960 720 || break; done) 2>/dev/null &
resizer=$!
timeout 60 xdotool key --delay 0 "${alt_xkeys[@]}" || fail "xdotool cannot send the Alt codes"
kill "$resizer"
wait "$resizer" 2>/dev/null
xdotool windowsize "$window" 960 720
timeout 5 xdotool key q
checks=$((checks + 1))
if wait_for_end; then
  typed=$(cat "$work"/alt_storm/PENTRA2.JNL/*.keys | tr -d '\r\n' | sed 's/{wait [0-9]*}//g')
  wanted="{Enter}$(printf '{Alt+%s}' "${codes[@]}")q"
  [[ $typed == "$wanted" ]] || fail "Alt codes during resizes: the journal differs: $(diff <(grep -o '{[^}]*}\|.' <<<"$wanted") \
    <(grep -o '{[^}]*}\|.' <<<"$typed") | head -n 6 | tr '\n' ' ')"
else
  fail "Alt codes during resizes: q did not end the program within 10 s (a split code typed a command)"
  kill -KILL "$program_pid"
  wait "$program_pid" 2>/dev/null
  program_pid=""
fi

# One Enter sent to the program's window the moment it is first mapped leaves
# the title: the editor's first screen, not the title, and not a second pass
# of the editor either.
"$x_client" first-key Return >"$work/first_key_watch.out" 2>"$work/first_key_watch.err" &
first_key_pid=$!
wait_until 10 grep -qs ready "$work/first_key_watch.out" || give_up "x_client is not watching the display"
start_program first_key SDL_AUDIODRIVER=dummy
wait_until 10 eval '! kill -0 $first_key_pid 2>/dev/null' || give_up "first key: no window was mapped within 10 s"
find_window || give_up "first key: no window titled Pentra 2 within 10 s"
checks=$((checks + 1))
if shoot_until "$work/fresh.png"; then
  timeout 5 xdotool key q
  wait_for_end || give_up "first key: q did not end the program within 10 s"
  expect_quiet_quit "first key"
else
  fail "first key: lost, the window is not at the editor's first screen"
  kill -KILL "$program_pid"
  wait "$program_pid" 2>/dev/null
  program_pid=""
fi

# Endings from outside, in the idle editor and on the title (which draws
# every frame, so that the destroyed window shows as an X error).
while read -r how screen; do
  start_program "end_${how}_$screen" SDL_AUDIODRIVER=dummy
  find_window || give_up "$how: no window titled Pentra 2 within 10 s"
  if [[ $screen == editor ]]; then
    timeout 5 xdotool key Return || give_up "xdotool cannot send keys"
    shoot_until "$work/fresh.png" || give_up "$how: no screenshot of the editor within 10 s"
  fi
  case $how in
    SIG*) kill -"${how#SIG}" "$program_pid" ;;
    destroy) timeout 5 xdotool windowclose "$window" ;;
    kill) timeout 5 "$x_client" kill "$window" ;;
  esac
  if ! wait_for_end; then
    fail "$how on the $screen: still running after 10 s"
    continue
  fi
  expect_quiet_quit "$how on the $screen"
  # The waits since the last key: a replay waits as long before it ends. A
  # run that took no key (on the title) keeps no journal.
  checks=$((checks + 1))
  journals=("$work/end_${how}_$screen"/PENTRA2.JNL/*.keys)
  if [[ $screen == title ]]; then
    [[ ! -e ${journals[0]} ]] || fail "$how on the $screen: a journal of a run that took no key: ${journals[*]}"
  else
    last=$(tail -n 1 "${journals[@]}" 2>/dev/null)
    [[ $last =~ ^\{wait\ [0-9]+\}$ ]] || fail "$how on the $screen: the journal ends with ${last:-nothing}, not its waits"
  fi
done <<'EOF'
SIGTERM editor
SIGHUP editor
SIGINT editor
destroy editor
kill editor
destroy title
kill title
EOF

# A close in the middle of a long Save (a border of 3000: 180 MB, a second or
# so of writing) ends the program at once as Quit does, and the picture saved
# before under that name stays as it was, with nothing left beside it; so
# does kill -9, the new file being unnamed until complete. The program is
# held (SIGSTOP) while the close is sent and the Save is seen unfinished
# then: on a loaded machine the Save could end before a close sent to a
# running program arrives. The window manager's close request, the window
# destroyed and the display connection killed are seen by the event thread
# however the Save holds the frame (bench/close_probe.sh measures how soon:
# within 0.1 s); here the bound is 5 s, far below what a Save that ran on
# would take on a slow machine, and the old picture kept shows it was cut.
old_picture=$' 149 \r\n 151 \r\n 109 \r\n 111 \r\n 3 \r\n'
for how in SIGTERM close destroy disconnect kill; do
  name=long_save_$how
  make_shipped_folder "$name"
  printf '%s' "$old_picture" >"$work/$name/pxpic/TESTER.PIC"
  cp "$work/$name/pxpic/TESTER.PIC" "$work/$name.old"
  start_program "$name" SDL_AUDIODRIVER=dummy
  find_window || give_up "$how during a Save: no window titled Pentra 2 within 10 s"
  timeout 5 xdotool key Return s && timeout 5 xdotool type tester && timeout 5 xdotool key Return &&
    timeout 5 xdotool type 3000 && timeout 5 xdotool key Return || give_up "xdotool cannot send keys"
  wait_until 10 eval '(($(saving_bytes "$program_pid" "$work/$name/pxpic") > 100000))' ||
    give_up "$how during a Save: the Save did not start writing"
  kill -STOP "$program_pid"
  wait_until 5 grep -qE '^[^)]*\) T' "/proc/$program_pid/stat" || give_up "$how during a Save: SIGSTOP did not hold pentra2"
  cmp -s "$work/$name/pxpic/TESTER.PIC" "$work/$name.old" || give_up "$how during a Save: the Save ended before the $how"
  started=$EPOCHREALTIME
  case $how in
    SIGTERM) kill -TERM "$program_pid" ;;
    close) timeout 5 "$x_client" close "$window" ;;
    destroy) timeout 5 xdotool windowclose "$window" ;;
    disconnect) timeout 5 "$x_client" kill "$window" ;;
    kill) kill -KILL "$program_pid" ;;
  esac
  kill -CONT "$program_pid"
  if ! wait_for_end; then
    fail "$how during a Save: still running after 10 s"
    continue
  fi
  ms=$(python3 -c "print(round(($EPOCHREALTIME - $started) * 1000))")
  echo "$how during a Save: ended after $ms ms"
  checks=$((checks + 1))
  ((ms <= 5000)) || fail "$how during a Save: ended only after $ms ms"
  [[ $how == kill ]] || expect_quiet_quit "$how during a Save"
  checks=$((checks + 1))
  cmp -s "$work/$name/pxpic/TESTER.PIC" "$work/$name.old" || fail "$how during a Save: the old picture changed"
  [[ $(ls -A "$work/$name/pxpic") == TESTER.PIC ]] || fail "$how during a Save: left $(ls -A "$work/$name/pxpic" | xargs)"
done

finish
