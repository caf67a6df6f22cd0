#!/usr/bin/env bash
# The configuration refuses a link that breaks a level and a test file that
# no test program takes: each case is a copy of the source tree with one
# such change, which must stop cmake with its message; the copy without a
# change configures.
#   bash levels_test.sh SOURCE_DIR
set -u
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

copy_tree() {
  mkdir -p "$1"
  tar -C "$source_dir" --exclude='./build*' --exclude=./.git --exclude=node_modules -cf - . | tar -C "$1" -xf -
}

# configure NAME EXPECTED: EXPECTED is "" for a configuration that must pass,
# else a text its error must hold.
configure() {
  local tree=$work/$1 expected=$2 log=$work/$1.log
  cmake -S "$tree" -B "$tree/build-levels" -DPENTRA2_BENCH=OFF >"$log" 2>&1
  local status=$?
  if [[ -z $expected ]]; then
    ((status == 0)) || { echo "FAIL: $1: the unchanged tree does not configure" >&2; cat "$log" >&2; failures=$((failures + 1)); }
  elif ((status == 0)); then
    echo "FAIL: $1: configured" >&2
    failures=$((failures + 1))
  elif ! grep -qF "$expected" "$log"; then
    echo "FAIL: $1: stopped without \"$expected\"" >&2
    cat "$log" >&2
    failures=$((failures + 1))
  fi
}

copy_tree "$work/unchanged"
configure unchanged ""

# A link from each level to one it may not use.
links=(
  "device storage" "storage editor" "editor convert" "png_files storage" "convert editor" "convert png_files"
  "png_conversions editor" "close_signals device"
  "key_scripts storage" "key_map storage" "headless_host editor" "sdl_host editor" "app_shared editor"
)
for pair in "${links[@]}"; do
  read -r library forbidden <<<"$pair"
  name=link_${library}_${forbidden}
  copy_tree "$work/$name"
  file=$(grep -rl --include=CMakeLists.txt "^add_library($library " "$work/$name/src")
  echo "target_link_libraries($library PUBLIC $forbidden)" >>"$file"
  configure "$name" "$library may not use $forbidden"
done

# Test files where no test program takes them.
for stray in tests/unit/stray_test.cpp tests/unit/editor/fill_test.cpp src/editor/fill_test.cpp; do
  name=stray_$(tr '/.' '__' <<<"$stray")
  copy_tree "$work/$name"
  mkdir -p "$(dirname "$work/$name/$stray")"
  echo 'int main() {}' >"$work/$name/$stray"
  configure "$name" "$stray is built by no test program"
done

echo "levels_test: $((${#links[@]} + 4)) configurations, $failures failures"
((failures == 0))
