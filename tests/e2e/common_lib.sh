# Shared by the end-to-end tests and their libraries; sourced, not run.
# The test is started with $1 = the pentra2-headless program, $2 = the source folder.
# Sets runner (the program by absolute path), work (a scratch folder removed
# at exit; a test may replace the trap with its own cleanup) and failures.
set -u
runner=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# make_folder DIR: a drawing folder with a 3x2 title image and an empty picture folder.
make_folder() {
  mkdir -p "$1/pxdat" "$1/pxpic"
  printf ' 4 \r\n 24 \r\n 2 \r\n 513 \r\n 1027 \r\n 1541 \r\n' >"$1/pxdat/PENTRA2.DAT"
}
