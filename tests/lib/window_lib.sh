# Shared by the tests of the window program under Xvfb; sourced after
# test_lib.sh, not run. Sets program (pentra2, beside pentra2-headless);
# start_program runs it in a drawing folder of its own, named by
# program_name, the screenshots of shoot land there. Sets x_client and
# window_capture, the X clients of x_client.c and window_capture.c, built
# with the window program: ctest names them in PENTRA2_X_CLIENT and
# PENTRA2_WINDOW_CAPTURE.
program=$(dirname "$runner")/pentra2
x_client=${PENTRA2_X_CLIENT:?names the x_client program of the build (ctest sets it)}
window_capture=${PENTRA2_WINDOW_CAPTURE:?names the window_capture program of the build (ctest sets it)}
program_pid=""
program_name=""

source "$helpers/xvfb_lib.sh"

# The program is killed outright (it only lives on here after a failure).
cleanup() {
  if [[ -n $program_pid ]]; then
    kill -KILL "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
  fi
  stop_xvfb
  remove_work
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Ends the test at once: the checks after this one depend on it.
give_up() {
  fail "$*"
  [[ -f $work/$program_name.err ]] && sed 's/^/  pentra2 stderr: /' "$work/$program_name.err" >&2
  finish
}

running() { kill -0 "$program_pid" 2>/dev/null; }

# A drawing folder $work/NAME with the shipped title image.
make_shipped_folder() {
  mkdir -p "$work/$1/pxpic"
  cp -r "$source_dir/pxdat" "$work/$1/"
}

# start_program NAME [VAR=VALUE...]: pentra2 in the drawing folder NAME.
start_program() {
  local name=$1
  shift
  program_name=$name
  shots=()
  make_shipped_folder "$name"
  (cd "$work/$name" && exec env "$@" "$program" </dev/null >"$work/$name.out" 2>"$work/$name.err") &
  program_pid=$!
}

# find_window: sets window to the program's visible window, titled "Pentra 2".
find_window() {
  local found
  found=$(timeout 10 xdotool search --sync --onlyvisible --name '^Pentra 2$' 2>/dev/null)
  window=${found%%$'\n'*}
  [[ -n $window ]] || return 1
  [[ $found == "$window" ]] || fail "more than one window titled Pentra 2: $found"
  timeout 5 xdotool windowfocus --sync "$window"
}

# wait_for_end: the program ends within 10 s; sets status to its exit status.
wait_for_end() {
  if ! wait_until 10 eval '! running'; then
    status=timeout
    return 1
  fi
  wait "$program_pid"
  status=$?
  program_pid=""
}

title() { timeout 5 xdotool getwindowname "$window" 2>/dev/null; }

# The title while the host's message after a stop shows.
stopped_title="Pentra 2 - stopped: Enter goes on, Esc closes"

# answer_report: a key for "Hit any key to return to system" after a report
# in the window (again until it is taken: keys typed before the prompt are
# thrown away), until the host's message after the stop shows, or the
# program ends (without journals there is no going on).
answer_report() {
  for _ in {1..50}; do
    [[ $(title) == "$stopped_title" ]] && return 0
    running || return 0
    timeout 5 xdotool key space || return 1
    sleep 0.2
  done
  return 1
}

# close_after_report: the report answered, then Esc at the host's message,
# which closes the window.
close_after_report() {
  answer_report && { ! running || timeout 5 xdotool key Escape; }
}

# shoot: F12, then waits for the window title to name a screenshot this run
# of the program has not made before (the title changes once the file is
# written); sets shot to its path.
shots=()
shoot() {
  timeout 5 xdotool key F12 || return 1
  local name seen
  for _ in {1..50}; do
    name=$(title)
    if [[ $name == "Pentra 2 - saved "* ]]; then
      name=${name#"Pentra 2 - saved "}
      seen=0
      for s in "${shots[@]}"; do [[ $s == "$name" ]] && seen=1; done
      if ((seen == 0)); then
        shots+=("$name")
        shot=$work/$program_name/$name
        return 0
      fi
    fi
    sleep 0.1
  done
  return 1
}

# shoot_until REF: screenshots until one shows the headless program's screen
# REF (the keys sent may not have been worked through at the first).
shoot_until() {
  local deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    shoot || return 1
    same_screen "$shot" "$1" && return 0
    sleep 0.1
  done
  return 1
}

# The headless program's screens for the same keys.
reference() {
  make_shipped_folder "$1"
  (cd "$work" && "$runner" --dir "$1" --keys "$2" --screen "$1.png" --redirected >/dev/null 2>&1) ||
    give_up "pentra2-headless $2 failed"
}
