#!/usr/bin/env bash
# What a replay of pentra2-headless reads and writes: a keys file that is no
# regular file is refused; a long one is replayed in the same memory; a
# journal replay (--copy-dir, --until-stop) skips the journal's {snap}, which
# a plain --keys-file script keeps; --copy-dir leaves out what is neither a
# file nor a folder and copes with a temporary folder inside the folder;
# --rescue-pic writes the canvas as a picture that Load shows where it was.
# $1 = the pentra2-headless program, $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"

# replay NAME ARGS...: runs the runner in $work (at most 20 s: a run that
# blocks fails), keeping out/err/status and the peak memory in NAME.kb.
replay() {
  local name=$1
  shift
  (cd "$work" && cap_memory && timeout 20 /usr/bin/time -f '%M' -o "$work/$name.kb" \
    "$runner" "$@" >"$work/$name.out" 2>"$work/$name.err")
  echo $? >"$work/$name.status"
}
status_of() { cat "$work/$1.status"; }

make_folder "$work/folder"
outside=$work/outside
mkdir -p "$outside"

# A keys file that is not a regular file: refused before the run with one
# line, status 2 (a FIFO would block, /dev/zero never end, a pipe cannot be
# read twice).
mkfifo "$work/keys.fifo"
while IFS='|' read -r name file; do
  replay "$name" --dir folder --keys-file "$file" --screen "$name.png"
  check "$name: status $(status_of "$name"), expected 2" test "$(status_of "$name")" = 2
  check "$name: $(head -c 300 "$work/$name.err")" grep -q 'is not a regular file' "$work/$name.err"
  check "$name: the program ran" test ! -e "$work/$name.png"
done <<EOF
device|/dev/zero
fifo|keys.fifo
folder|folder
EOF
replay pipe --dir folder --keys-file <(printf '{Enter}66q') --screen pipe.png
check "pipe: status $(status_of pipe), expected 2" test "$(status_of pipe)" = 2
check "pipe: $(cat "$work/pipe.err")" grep -q 'is not a regular file' "$work/pipe.err"

# A long keys file is read as it runs: 2 M moves in the memory of a few keys.
# (Under the sanitizers, whose memory is not checked, a tenth of it.)
python3 -c "import sys; open(sys.argv[1], 'w').write('{Enter}' + '6482' * int(sys.argv[2]))" \
  "$work/long.keys" $((sanitized ? 50000 : 500000))
replay long --dir folder --keys-file long.keys --screen long.png
check "long: status $(status_of long)" test "$(status_of long)" = 0
check_memory long "$(tail -n 1 "$work/long.kb")" 16384

# {snap FILE} in a journal replay writes nothing (standard error says it was
# skipped); in a plain script it is the screenshot the script asks for.
printf '{Enter}66{snap %s/%%s.png}6q' "$outside" >"$work/snap.template"
snap_keys() { printf "$(cat "$work/snap.template")" "$1" >"$work/$1.keys"; }
while IFS='|' read -r name options; do
  snap_keys "$name"
  # shellcheck disable=SC2086
  replay "$name" $options --keys-file "$name.keys" --screen "$name.png"
  check "$name: status $(status_of "$name")" test "$(status_of "$name")" = 0
  check "$name: the journal's snap wrote $outside/$name.png" test ! -e "$outside/$name.png"
  check "$name: $(cat "$work/$name.err")" grep -q '^pentra2-headless: 1 {snap} item of the script skipped' "$work/$name.err"
  check "$name: no end screen" test -s "$work/$name.png"
done <<EOF
copy_dir|--copy-dir folder
until_stop|--dir folder --until-stop
both|--copy-dir folder --until-stop
EOF
snap_keys plain
replay plain --dir folder --keys-file plain.keys
check "plain: status $(status_of plain)" test "$(status_of plain)" = 0
check "plain: the script's snap was not written" test -s "$outside/plain.png"
snap_keys plain_dir
printf '{snap no-such-folder/x.png}' >>"$work/plain_dir.keys"
replay no_folder_skipped --copy-dir folder --keys-file plain_dir.keys
check "no_folder_skipped: a skipped snap's folder was checked: $(cat "$work/no_folder_skipped.err")" \
  test "$(status_of no_folder_skipped)" = 0

# --copy-dir: a FIFO, a socket, or the temporary folder itself inside the
# folder. The run goes on in a copy of the rest, standard error names each
# entry left out, and the folder is as it was.
make_folder "$work/odd"
mkfifo "$work/odd/pxpic/PIPE.PIC" "$work/odd/pipe"
python3 -c "import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])" "$work/odd/pxpic/sock"
make_folder "$work/holds_tmp"
mkdir -p "$work/holds_tmp/tmp"
while IFS='|' read -r name folder tmpdir left_out; do
  ls -laR "$work/$folder" >"$work/$name.before"
  (export TMPDIR=$tmpdir && replay "$name" --copy-dir "$folder" --keys '{Enter}66q' --screen "$name.png")
  check "$name: status $(status_of "$name"): $(head -c 300 "$work/$name.err")" test "$(status_of "$name")" = 0
  check "$name: the program did not end: $(tail -n 1 "$work/$name.err" | head -c 300)" \
    test "$(tail -n 1 "$work/$name.err")" = "pentra2-headless: program ended"
  check "$name: $(head -c 300 "$work/$name.err")" test "$(grep -c 'not copied' "$work/$name.err")" = "$(wc -w <<<"$left_out")"
  for entry in $left_out; do
    check "$name: $entry not named" \
      grep -qxF "pentra2-headless: not copied, neither a file nor a folder: $folder/$entry" "$work/$name.err"
  done
  check "$name: the folder changed" diff -q <(ls -laR "$work/$folder") "$work/$name.before"
done <<EOF
odd_entries|odd|$work|pipe pxpic/PIPE.PIC pxpic/sock
tmpdir_inside|holds_tmp|$work/holds_tmp/tmp|
tmpdir_is_folder|holds_tmp|$work/holds_tmp|
EOF

# --rescue-pic: the canvas of the last drawing (before the q that ended it)
# as a picture file; Load of it in a second run draws the same canvas over
# another drawing. A name Load cannot open is written with a warning.
drawing='{Enter}c40{Enter} 6666 2222 i12{Enter}+2222 8 +44 c200{Enter}f'
make_folder "$work/rescue"
replay rescue --dir rescue --keys "$drawing"'mmm6q' --until-stop --screen rescue.png --rescue-pic rescue/pxpic/RESCUED.PIC
check "rescue: status $(status_of rescue): $(cat "$work/rescue.err")" test "$(status_of rescue)" = 0
check "rescue: no picture file" test -s "$work/rescue/pxpic/RESCUED.PIC"
check "rescue: bounds $(bounds "$work/rescue/pxpic/RESCUED.PIC")" test "$(bounds "$work/rescue/pxpic/RESCUED.PIC")" = "5 314 25 165"
replay reload --dir rescue --keys '{Enter}i30{Enter}lrescued{Enter}' --screen reload.png
check "reload: status $(status_of reload)" test "$(status_of reload)" = 0
check "reload: $(grep 'in module' "$work/reload.out")" test -z "$(grep 'in module' "$work/reload.out")"
expect_screen reload.png <<EOF
same $work/rescue.png 6 26 313 164
EOF
replay rescue_name --dir rescue --keys "$drawing"'q' --rescue-pic rescue/pxpic/long-name.pic
check "rescue_name: status $(status_of rescue_name)" test "$(status_of rescue_name)" = 0
check "rescue_name: $(cat "$work/rescue_name.err")" grep -q "long-name.pic: warning: the program's Load opens only" "$work/rescue_name.err"
replay rescue_folder --dir rescue --keys q --rescue-pic no-such-folder/X.PIC
check "rescue_folder: status $(status_of rescue_folder), expected 2" test "$(status_of rescue_folder)" = 2

finish
