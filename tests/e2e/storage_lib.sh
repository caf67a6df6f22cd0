# Shared by the end-to-end tests of Save, Load and their file errors; sourced, not run.
# The test is started with $1 = the pentra2-headless program, $2 = the source folder.
source "$(dirname "$0")/common_lib.sh"
png="python3 $2/tests/e2e/storage_png.py"
font=$2/src/device/font_data.cpp
# Mount points a test adds here are unmounted before $work goes.
mounts=()
cleanup() {
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# folder NAME: a program folder with a tiny title image and an empty,
# lower-case picture folder.
folder() { make_folder "$work/$1"; }

# run NAME KEYS: runs the program in folder NAME; snaps named in KEYS are
# relative to $work.
run() {
  (cd "$work" && "$runner" --dir "$1" --keys "$2" --redirected >"$work/$1.out" 2>"$work/$1.err")
  local status=$?
  [[ $status == 0 ]] || fail "$1: status $status"
  if grep -q 'in module PENTRA2' "$work/$1.out"; then fail "$1: stopped: $(tail -n 1 "$work/$1.out")"; fi
}

# bounds FILE: the first four lines on one line, e.g. "149 151 109 111".
bounds() { head -n 4 "$1" | tr -d '\r' | xargs; }

# finish NAME: the exit status and last line of the test.
finish() {
  if ((failures > 0)); then
    echo "$failures failure(s)" >&2
    exit 1
  fi
  echo "$1: all passed"
}
