#!/usr/bin/env bash
# The Debian package made from this build: its name and files, Depends,
# the icon at each size, lintian, the programs' --help and --version, the man pages, and the
# launcher unpacked into a scratch root and run in a scratch home under
# Xvfb: it makes ~/Pentra2, the window shows the title, a second start
# leaves the folder as it was, and --resume (the desktop action) goes on
# from the drawing of a run ended by q. The launcher's refusals.
# $1 = pentra2-headless of the build (the build folder is its folder), $2 =
# the source folder.
source "$2/tests/lib/test_lib.sh"
build=$(dirname "$runner")
source_dir=$(cd "$2" && pwd)
program_pid=""

cleanup() {
  [[ -n $program_pid ]] && kill -KILL "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

give_up() {
  fail "$*"
  exit 1
}

source "$helpers/xvfb_lib.sh"

version=$("$runner" --version | cut -d' ' -f2)
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || give_up "pentra2-headless --version: $version"

# The package, from this build.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  give_up "cpack failed: $(tail -5 "$work/cpack.log")"
deb=$work/cpack/pentra2_${version}_amd64.deb
[[ -f $deb ]] || give_up "no $(basename "$deb"): $(ls "$work/cpack")"

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | sort >"$work/files"
expected=(
  /usr/bin/pentra2 /usr/bin/pentra2-start /usr/bin/pentra2-headless /usr/bin/pentra2-pic
  /usr/share/man/man1/pentra2.1.gz /usr/share/man/man1/pentra2-start.1.gz
  /usr/share/man/man1/pentra2-headless.1.gz /usr/share/man/man1/pentra2-pic.1.gz
  /usr/share/applications/pentra2.desktop
  /usr/share/pentra2/pxdat/PENTRA2.DAT
  /usr/share/doc/pentra2/README.md /usr/share/doc/pentra2/copyright
  /usr/share/doc/pentra2/FONT-LICENSE.txt /usr/share/doc/pentra2/changelog.gz
  /usr/share/doc/pentra2/docs/window.md /usr/share/doc/pentra2/docs/editor.md /usr/share/doc/pentra2/docs/drawing.png
)
for size in 16 24 32 48 64 128 256; do expected+=("/usr/share/icons/hicolor/${size}x$size/apps/pentra2.png"); done
for file in "${expected[@]}"; do
  grep -qx "$file" "$work/files" || fail "the package lacks $file"
done
# Each icon is a PNG of the size its folder names (its header's width and height).
icons=$work/icons
mkdir -p "$icons"
dpkg-deb -x "$deb" "$icons"
for size in 16 24 32 48 64 128 256; do
  icon=$icons/usr/share/icons/hicolor/${size}x$size/apps/pentra2.png
  got=$(python3 -c 'import struct, sys; d = open(sys.argv[1], "rb").read(24)
print(*struct.unpack(">II", d[16:24]) if d[:8] == b"\x89PNG\r\n\x1a\n" else "no PNG")' "$icon" 2>&1)
  [[ $got == "$size $size" ]] || fail "the ${size}x$size icon is not a $size-pixel PNG: $got"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libpng16-16; do
  [[ $depends == *"$library"* ]] || fail "Depends does not name $library: $depends"
done
lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 ||
  fail "lintian: $(grep -v 'root privileges' "$work/lintian.txt")"

root=$work/root
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin

# The project's own name and licence: the Maintainer, the changelog's
# entry, and the copyright file's MIT (Expat) licence for the project's files
# with the text of LICENSE; the font keeps its OFL.
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ $maintainer == "Pentra 2 developers <pentra2@example.org>" ]] || fail "Maintainer: $maintainer"
zcat "$root/usr/share/doc/pentra2/changelog.gz" | grep -q "^ -- $maintainer  " ||
  fail "the changelog's entry does not name $maintainer"
copyright=$root/usr/share/doc/pentra2/copyright
grep -Pqz 'Files: \*\nCopyright: 2027 Pentra 2 developers\nLicense: Expat\n' "$copyright" ||
  fail "the copyright file does not give the project's files under Expat"
grep -Pqz 'Files: src/device/font_data.cpp\n[^\n]*\nLicense: OFL-1.1\n' "$copyright" ||
  fail "the copyright file does not keep the font's OFL"
expat=$(awk '/^License: Expat$/ { on = 1; next } on && !/^ / { on = 0 } on' "$copyright" | sed 's/^ //; s/^\.$//')
[[ -n $expat && $expat == "$(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE")" ]] ||
  fail "the copyright file's Expat text is not that of LICENSE"
head -n 3 "$source_dir/LICENSE" | grep -qx 'Copyright (c) 2027 Pentra 2 developers' || fail "LICENSE: $(head -n 3 "$source_dir/LICENSE")"

# --help and --version: standard output, status 0.
for program in pentra2-start pentra2-headless pentra2-pic; do
  out=$("$bin/$program" --version 2>"$work/err")
  status=$?
  [[ $status == 0 && $out == "$program $version" && ! -s $work/err ]] ||
    fail "$program --version: status $status, output '$out' $(cat "$work/err")"
  out=$("$bin/$program" --help 2>"$work/err")
  status=$?
  [[ $status == 0 && $out == "usage: $program"* && ! -s $work/err ]] ||
    fail "$program --help: status $status, output '${out:0:60}' $(cat "$work/err")"
done

# The man pages render without warnings; pentra2's has its sections.
for page in "$root"/usr/share/man/man1/*.1.gz; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/page.txt" 2>"$work/man.err"
  [[ $? == 0 && ! -s $work/man.err ]] || fail "man $(basename "$page"): $(cat "$work/man.err")"
done
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$root/usr/share/man/man1/pentra2.1.gz" >"$work/page.txt" 2>/dev/null
for section in KEYS QUESTIONS "SAVING AND LOADING" FOLDERS FILES; do
  grep -qx "$section" "$work/page.txt" || fail "man pentra2 has no section $section"
done

# The launcher's refusals: one line on standard error naming the file, status 1.
# refusal NAME SETUP WANTED: runs the launcher in a home that SETUP made.
refusal() {
  local home=$work/home-$1
  mkdir -p "$home"
  (cd "$home" && eval "$2")
  HOME=$home "$bin/pentra2-start" >"$work/out" 2>"$work/err"
  local status=$?
  [[ $status == 1 ]] || fail "$1: status $status"
  [[ $(wc -l <"$work/err") == 1 && $(cat "$work/err") == "pentra2-start: $home/$3" ]] ||
    fail "$1: stderr '$(cat "$work/err")', expected 'pentra2-start: $home/$3'"
  [[ ! -s $work/out ]] || fail "$1: wrote to stdout"
}
refusal not_a_folder 'touch Pentra2' 'Pentra2: not a folder (move it away to get a new drawing folder)'
refusal no_pictures 'mkdir -p Pentra2/pxdat && cp "$root/usr/share/pentra2/pxdat/PENTRA2.DAT" Pentra2/pxdat/' \
  'Pentra2/PXPIC: the picture folder is missing (make it with mkdir)'
refusal no_title 'mkdir -p Pentra2/PXPIC' \
  "Pentra2/PXDAT/PENTRA2.DAT: the title image is missing (copy it from $root/usr/share/pentra2/pxdat/PENTRA2.DAT)"
[[ -z $(ls "$work/home-no_pictures/Pentra2/pxdat" | grep -v PENTRA2.DAT) ]] || fail "no_pictures: the folder changed"
"$bin/pentra2-start" --frobnicate >/dev/null 2>"$work/err"
status=$?
[[ $status == 2 && $(wc -l <"$work/err") == 1 ]] || fail "--frobnicate: status $status, $(cat "$work/err")"

# The desktop entry's command, in a new home under Xvfb, and its action.
desktop=$root/usr/share/applications/pentra2.desktop
exec_line=$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$desktop")
[[ $exec_line == pentra2-start ]] || fail "the desktop entry runs '$exec_line'"
resume_line=$(sed -n '/^\[Desktop Action resume\]/,/^\[/s/^Exec=//p' "$desktop")
[[ $resume_line == "pentra2-start --resume" ]] || fail "the action resume runs '$resume_line'"
grep -qx 'Actions=resume;' "$desktop" || fail "the desktop entry names no action resume"
grep -qx 'Name=Resume the last drawing' "$desktop" || fail "the action resume is not named"
start_xvfb
export SDL_AUDIODRIVER=dummy
home=$work/home
mkdir "$home"

# start [ARGUMENT]: the launcher in $home, from another folder; sets window.
start() {
  (cd / && HOME=$home exec "$bin/$exec_line" "$@" </dev/null >"$work/start.out" 2>"$work/start.err") &
  program_pid=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Pentra 2' 2>/dev/null | head -n 1)
  [[ -n $window ]] || give_up "no window titled Pentra 2 within 10 s: $(cat "$work/start.err")"
  timeout 5 xdotool windowfocus --sync "$window"
}

# quit: q ends the program (the title takes a key first).
quit() {
  timeout 5 xdotool key Return
  sleep 0.3
  timeout 5 xdotool key q
  wait_until 10 eval '! kill -0 "$program_pid" 2>/dev/null' || give_up "pentra2 still running after q"
  wait "$program_pid"
  local status=$?
  program_pid=""
  [[ $status == 0 ]] || fail "pentra2 ended with status $status"
}

start
folder=$home/Pentra2
[[ -d $folder/PXPIC && -z $(ls -A "$folder/PXPIC") ]] || fail "no empty $folder/PXPIC"
cmp -s "$folder/PXDAT/PENTRA2.DAT" "$root/usr/share/pentra2/pxdat/PENTRA2.DAT" ||
  fail "$folder/PXDAT/PENTRA2.DAT is not the installed title image"
[[ -z $(ls -A "$home" | grep -vx Pentra2) ]] || fail "the home holds more than Pentra2: $(ls -A "$home")"

# F12 writes the screen into the drawing folder: it shows the title image.
timeout 5 xdotool key F12
wait_until 10 eval 'compgen -G "$folder/pentra2-*.png" >/dev/null' || give_up "F12 wrote no screenshot"
sleep 0.2
"$bin/pentra2-pic" from-dat "$folder/PXDAT/PENTRA2.DAT" "$work/title.png" || fail "from-dat failed"
python3 - "$folder"/pentra2-*.png "$work/title.png" "$helpers" <<'EOF' || fail "the screenshot does not show the title image"
import sys
sys.path.insert(0, sys.argv[3])
from screen import Screen
screen, title = Screen(sys.argv[1]), Screen(sys.argv[2])
def row(image, x, y, width):
    return image.pixels[y * image.width + x:y * image.width + x + width]
def at(x, y):
    return all(row(screen, x, y + j, title.width) == row(title, 0, j, title.width) for j in range(title.height))
sys.exit(not any(at(x, y) for y in range(screen.height - title.height + 1)
                 for x in range(screen.width - title.width + 1)))
EOF
quit

# A second start finds the folder and changes nothing in it but the key
# journals (every run adds one).
printf ' 149 \r\n 151 \r\n 109 \r\n 111 \r\n 3 \r\n' >"$folder/PXPIC/DOT.PIC"
rm -f "$folder"/pentra2-*.png
contents() { (cd "$folder" && find . -path ./PENTRA2.JNL -prune -o -printf '%p %s %T@\n' | sort && md5sum PXPIC/* PXDAT/*); }
before=$(contents)
start
quit
after=$(contents)
[[ -n $(ls "$folder"/PENTRA2.JNL/*.keys 2>/dev/null) ]] || fail "no key journal in $folder/PENTRA2.JNL"
[[ $before == "$after" ]] || fail "the second start changed the folder: $(diff <(echo "$before") <(echo "$after"))"

# --resume after a q: the window shows the drawing of the run before, as the
# keys up to its q give it.
start
timeout 5 xdotool key Return
sleep 0.3
timeout 5 xdotool type --delay 40 -- '6666 2222 i7'
timeout 5 xdotool key Return
sleep 0.3
timeout 5 xdotool key q
wait_until 10 eval '! kill -0 "$program_pid" 2>/dev/null' || give_up "pentra2 still running after q"
wait "$program_pid"
program_pid=""
mkdir -p "$work/resumed/pxpic"
cp -r "$folder/PXDAT" "$work/resumed/"
"$bin/pentra2-headless" --dir "$work/resumed" --keys '{Enter}6666 2222 i7{Enter}' --screen "$work/resumed.png" \
  --redirected >/dev/null 2>&1 || fail "pentra2-headless failed"
rm -f "$folder"/pentra2-*.png
start --resume
shown=""
for _ in {1..50}; do
  timeout 5 xdotool key F12
  sleep 0.2
  shown=$(ls "$folder"/pentra2-*.png 2>/dev/null | tail -n 1)
  [[ -n $shown ]] && cmp -s "$shown" "$work/resumed.png" && break
  rm -f "$folder"/pentra2-*.png
  shown=""
done
[[ -n $shown ]] || fail "--resume: the window does not show the drawing before the q"
timeout 5 xdotool key q
wait_until 10 eval '! kill -0 "$program_pid" 2>/dev/null' || give_up "pentra2 --resume still running after q"
wait "$program_pid"
program_pid=""

echo "package_test: $failures failures"
((failures == 0))
