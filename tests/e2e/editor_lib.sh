# Shared by the editor's end-to-end tests; sourced, not run.
# The test is started with $1 = the pentra2-headless program, $2 = the source folder.
source "$(dirname "$0")/common_lib.sh"
source_dir=$(cd "$2" && pwd)
pngpix=(python3 "$source_dir/tests/e2e/pngpix.py")
font="$source_dir/src/device/font_data.cpp"
checks=0

# run NAME KEYS [OPTIONS...]: runs the program in a fresh folder $work/NAME
# with the key script KEYS; keeps NAME.png (the end screen), NAME.out,
# NAME.err and NAME.status in $work. Snaps in KEYS are named from $work.
# A long script goes through a keys file.
run() {
  local name=$1 keys=$2
  shift 2
  make_folder "$work/$name"
  local script=(--keys "$keys")
  if ((${#keys} > 10000)); then
    printf '%s' "$keys" >"$work/$name.keys"
    script=(--keys-file "$name.keys")
  fi
  (cd "$work" && "$runner" --dir "$name" "${script[@]}" --screen "$name.png" --redirected "$@" \
    >"$work/$name.out" 2>"$work/$name.err")
  echo $? >"$work/$name.status"
}

# expect_screen PNG < CHECKS: the check lines of pngpix.py hold for $work/PNG.
expect_screen() {
  checks=$((checks + 1))
  local report
  if ! report=$("${pngpix[@]}" "$work/$1" check --font "$font" 2>&1); then
    fail "$1: ${report:-cannot read it}"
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

# expect_same_screen A B: the end screens of runs A and B are identical.
expect_same_screen() {
  checks=$((checks + 1))
  local report
  if ! report=$("${pngpix[@]}" "$work/$1.png" check < <(echo "same $work/$2.png 0 0 319 199") 2>&1); then
    fail "$1 differs from $2: $report"
  fi
}

finish() {
  echo "$(basename "$0" .sh): $checks checks, $failures failures"
  ((failures == 0))
}
