# Shared by every end-to-end test; sourced, not run.
# The test is started with $1 = the pentra2-headless program, $2 = the source folder.
# Sets runner (the program by absolute path), source_dir, helpers (the folder
# of this library and of the tests' other helpers), font (the program's
# font table, for reading text off a screen), work (a scratch folder removed
# at exit, after unmounting what a test added to mounts), failures and checks.
set -u
runner=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source_dir=$(cd "$2" && pwd)
helpers=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
font=$source_dir/src/device/font_data.cpp
work=$(mktemp -d)
mounts=()
# A test with processes of its own may replace this trap; it must call remove_work.
remove_work() {
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  rm -rf "$work"
}
trap remove_work EXIT
failures=0
checks=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Built with the sanitizers, the programs reserve terabytes of shadow memory
# and take far more than they would: no memory cap or bound fits them, so a
# test skips those (and says so) where sanitized is 1.
sanitized=0
ldd "$runner" 2>/dev/null | grep -q 'libasan' && sanitized=1

# cap_memory: caps the address space of this shell (a subshell's) at 4 GB,
# so that a run that grows without bound fails; nothing under the sanitizers.
cap_memory() {
  ((sanitized)) || ulimit -v 4000000
}

# check_memory WHAT KB LIMIT_KB: a check that a run's peak memory KB stays
# under LIMIT_KB; skipped, visibly, under the sanitizers.
check_memory() {
  if ((sanitized)); then
    echo "skipped under the sanitizers: $1 under $3 KB"
    return
  fi
  check "$1: peak memory $2 KB, expected under $3 KB" test "$2" -lt "$3"
}

# check WHAT COMMAND ARGS...: runs COMMAND, counted as a check; a failure of
# it is the failure WHAT.
check() {
  checks=$((checks + 1))
  local what=$1
  shift
  "$@" || fail "$what"
}

# finish: the count of failures (and of the checks the helpers above made);
# ends the test, status 1 on a failure.
finish() {
  local counted=""
  ((checks > 0)) && counted="$checks checks, "
  echo "$(basename "$0" .sh): $counted$failures failures"
  ((failures == 0)) && exit 0
  exit 1
}

# screen COMMAND ARGS...: the screen and picture-file reader (see screen.py).
screen() { python3 "$helpers/screen.py" "$@"; }

# make_folder DIR: a drawing folder with a 3x2 title image and an empty picture folder.
make_folder() {
  mkdir -p "$1/pxdat" "$1/pxpic"
  printf ' 4 \r\n 24 \r\n 2 \r\n 513 \r\n 1027 \r\n 1541 \r\n' >"$1/pxdat/PENTRA2.DAT"
}

# run_keys NAME KEYS [OPTIONS...]: runs the program in the folder $work/NAME
# (made if missing) with the key script KEYS; keeps NAME.out, NAME.err and
# NAME.status in $work. Snaps in KEYS are named from $work. A long script
# goes through a keys file.
run_keys() {
  local name=$1 keys=$2
  shift 2
  make_folder "$work/$name"
  local script=(--keys "$keys")
  if ((${#keys} > 10000)); then
    printf '%s' "$keys" >"$work/$name.keys"
    script=(--keys-file "$name.keys")
  fi
  (cd "$work" && "$runner" --dir "$name" "${script[@]}" --redirected "$@" >"$work/$name.out" 2>"$work/$name.err")
  echo $? >"$work/$name.status"
}

# run NAME KEYS [OPTIONS...]: run_keys, and the end screen kept as $work/NAME.png.
run() { run_keys "$@" --screen "$1.png"; }

# run_clean NAME KEYS: run_keys (the snaps the only screens kept), and the
# program neither failed nor stopped with a report.
run_clean() {
  run_keys "$@"
  checks=$((checks + 1))
  local status
  status=$(cat "$work/$1.status")
  [[ $status == 0 ]] || fail "$1: status $status"
  if grep -q 'in module PENTRA2' "$work/$1.out"; then fail "$1: stopped: $(tail -n 1 "$work/$1.out")"; fi
}

# expect_screen PNG < CHECKS: the check lines of screen.py hold for PNG
# (a path, or a name in $work).
expect_screen() {
  checks=$((checks + 1))
  local png=$1 report
  [[ $png == /* ]] || png=$work/$png
  if ! report=$(screen check "$png" --font "$font" 2>&1); then
    fail "$(basename "$png"): ${report:-cannot read it}"
  fi
}

# same_screen A B: the PNGs A and B show the same 320x200 screen.
same_screen() { echo "same $2 0 0 319 199" | screen check "$1" >/dev/null 2>&1; }

# expect_same_screen A B: the end screens of runs A and B are identical.
expect_same_screen() {
  checks=$((checks + 1))
  local report
  if ! report=$(screen check "$work/$1.png" < <(echo "same $work/$2.png 0 0 319 199") 2>&1); then
    fail "$1 differs from $2: $report"
  fi
}

# expect_ended NAME HOW: exit status 0 and the last line on standard error
# says "program ended" or "script ended".
expect_ended() {
  checks=$((checks + 1))
  local status last
  status=$(cat "$work/$1.status")
  last=$(tail -n 1 "$work/$1.err")
  [[ $status == 0 ]] || fail "$1: exit status $status"
  [[ $last == "pentra2-headless: $2 ended" ]] || fail "$1: last line on stderr: $last"
}

# The three start-up lines, the only console output of a run without a stop.
startup_text=$'Please Wait\r\nFiles To Open: Pentra2.dat\r\nLoading Graphic File 1...\r\n'

# read_console NAME: sets console to what NAME wrote to standard output
# after the start-up lines, trailing line ends kept.
read_console() {
  console=$(cat "$work/$1.out"; printf x)
  console=${console%x}
  if [[ $console != "$startup_text"* ]]; then
    console="<no start-up text>$console"
    return
  fi
  console=${console#"$startup_text"}
}

# expect_console NAME TEXT: NAME wrote exactly TEXT after the start-up lines.
expect_console() {
  checks=$((checks + 1))
  read_console "$1"
  [[ $console == "$2" ]] || fail "$1: console output |$(printf '%q' "$console")|, expected |$(printf '%q' "$2")|"
}

# expect_bytes FILE TEXT: FILE holds exactly TEXT (printf escapes allowed).
expect_bytes() {
  checks=$((checks + 1))
  printf "$2" >"$work/expected"
  cmp -s "$1" "$work/expected" || fail "$1: $(od -c "$1" | head -n 4), expected $(od -c "$work/expected" | head -n 4)"
}

# bounds FILE: the first four lines of a picture file on one line, e.g. "149 151 109 111".
bounds() { head -n 4 "$1" | tr -d '\r' | xargs; }

# saving_bytes PID FOLDER: the size of the file PID has open in FOLDER (a
# Save's new file, named or not), or nothing.
saving_bytes() {
  local fd target
  for fd in /proc/"$1"/fd/*; do
    target=$(readlink "$fd" 2>/dev/null) || continue
    [[ $target == "$2"/* ]] && stat -L -c %s "$fd" 2>/dev/null && return
  done
}
