#!/usr/bin/env bash
# The command line of pentra2-pic: help, usage errors and exit statuses,
# one-line errors, batch conversion with --out-dir, and a picture saved by
# the program converted and compared with its screen.
# $1 = the pentra2-headless program (pentra2-pic is built beside it), $2 = the source folder.
source "$(dirname "$0")/test_lib.sh"
pic=$(dirname "$runner")/pentra2-pic

# run NAME ARGS...: runs pentra2-pic in $work, keeping out/err/status.
run() {
  local name=$1
  shift
  (cd "$work" && "$pic" "$@" >"$work/$name.out" 2>"$work/$name.err")
  echo $? >"$work/$name.status"
}

status_of() { cat "$work/$1.status"; }

expect_status() {
  [[ $(status_of "$1") == "$2" ]] || fail "$1: status $(status_of "$1"), expected $2 ($(cat "$work/$1.err"))"
}

expect_usage_error() {
  local name=$1
  shift
  run "$name" "$@"
  expect_status "$name" 2
  [[ $(wc -l <"$work/$name.err") == 1 ]] || fail "$name: stderr is not one line: $(cat "$work/$name.err")"
  grep -q '^pentra2-pic: .*(see pentra2-pic.* --help)$' "$work/$name.err" || fail "$name: no pointer to --help: $(cat "$work/$name.err")"
  [[ ! -s "$work/$name.out" ]] || fail "$name: wrote to stdout"
}

# expect_error NAME LINE ARGS...: status 1 and exactly LINE on stderr.
expect_error() {
  local name=$1 line=$2
  shift 2
  run "$name" "$@"
  expect_status "$name" 1
  [[ $(cat "$work/$name.err") == "$line" ]] || fail "$name: stderr '$(cat "$work/$name.err")', expected '$line'"
}

# number_lines N...: data lines as the program writes them.
number_lines() {
  local v
  for v in "$@"; do
    if [[ $v == -* ]]; then printf '%s \r\n' "$v"; else printf ' %s \r\n' "$v"; fi
  done
}

# Help: the program's and each command's, on stdout, status 0.
run help --help
expect_status help 0
grep -q '^usage: pentra2-pic COMMAND' "$work/help.out" || fail "help: no usage line"
for command in to-png from-png title from-dat; do
  run "help_$command" "$command" --help
  expect_status "help_$command" 0
  grep -q "^usage: pentra2-pic $command " "$work/help_$command.out" || fail "help_$command: no usage line"
  [[ ! -s "$work/help_$command.err" ]] || fail "help_$command: wrote to stderr"
done
grep -q 'below' "$work/help_to-png.out" || fail "to-png --help does not say where extra values go"

expect_usage_error no_command
expect_usage_error unknown_command paint a b
expect_usage_error one_file to-png a.pic
expect_usage_error three_files to-png a.pic b.pic c.pic
expect_usage_error scale_zero to-png a.pic b.png --scale 0
expect_usage_error scale_17 to-png a.pic b.png --scale 17
expect_usage_error scale_word to-png a.pic b.png --scale two
expect_usage_error scale_missing to-png a.pic b.png --scale
expect_usage_error at_one from-png a.png b.pic --at 5
expect_usage_error at_fraction from-png a.png b.pic --at 5 6.5
expect_usage_error at_on_to_png to-png a.pic b.png --at 1 2
expect_usage_error title_batch title a.png --out-dir d
expect_usage_error dat_three from-dat a.dat b.png c.png
expect_usage_error unknown_option from-dat a.dat b.png --frobnicate
expect_usage_error aspect_value to-png a.pic b.png --aspect=yes
expect_usage_error scale_equals_word to-png a.pic b.png --scale=two

run version --version
expect_status version 0
grep -qE '^pentra2-pic [0-9]+\.[0-9]+\.[0-9]+$' "$work/version.out" || fail "version: $(cat "$work/version.out")"
[[ ! -s "$work/version.err" ]] || fail "version: wrote to stderr"

# A 3 x 2 picture at (100, 50) and a picture of another shape.
number_lines 99 103 49 52 1 2 3 4 5 200 >"$work/A.PIC"
number_lines 10 12 20 24 -1 300 7 9 >"$work/B.PIC"

expect_error missing "pentra2-pic: none.pic: File not found" to-png none.pic x.png
expect_error missing_png "pentra2-pic: none.png: File not found" from-png none.png x.pic
run a_png to-png A.PIC a.png
expect_status a_png 0
[[ $(screen header "$work/a.png") == "3 2 8 3 256" ]] || fail "a_png: header $(screen header "$work/a.png")"
expect_error png_as_picture "pentra2-pic: a.png: not a picture file: it is a PNG file" to-png a.png x.png
expect_error picture_as_png "pentra2-pic: A.PIC: not a PNG file" from-png A.PIC x.pic
expect_error png_as_title "pentra2-pic: a.png: not a title image file: it is a PNG file" from-dat a.png x.png
expect_error too_large \
  "pentra2-pic: a.png: too large for 16-bit bounds: 3 x 2 pixels at (32765, 0) need x 32764..32768, y -1..2" \
  from-png a.png x.pic --at 32765 0
expect_error no_folder "pentra2-pic: no/x.PIC: Path not found" from-png a.png no/x.PIC
[[ ! -e "$work/x.pic" && ! -e "$work/x.png" ]] || fail "a failed conversion left an output file"

# B holds one value more than its 1 x 3 interior: a warning, not an error.
run b_png to-png B.PIC b.png --aspect
expect_status b_png 0
[[ $(screen header "$work/b.png") == "5 18 8 3 256" ]] || fail "b_png: header $(screen header "$work/b.png")"
grep -q '^pentra2-pic: B.PIC: warning: 1 value beyond the interior' "$work/b_png.err" || fail "b_png: no warning: $(cat "$work/b_png.err")"

# Batch: two pictures to PNG and back, byte for byte.
run batch_png to-png A.PIC B.PIC --out-dir pngs --scale 2
expect_status batch_png 0
[[ $(screen header "$work/pngs/A.png") == "6 4 8 3 256" ]] || fail "batch_png: A.png header $(screen header "$work/pngs/A.png")"
[[ $(screen header "$work/pngs/B.png") == "2 6 8 3 256" ]] || fail "batch_png: B.png header $(screen header "$work/pngs/B.png")"
run batch_plain to-png A.PIC B.PIC --out-dir plain
expect_status batch_plain 0
run batch_pic from-png plain/A.png a.png --out-dir back --at 100 50
expect_status batch_pic 0
for back in back/A.PIC back/a.PIC; do
  cmp -s "$work/$back" "$work/A.PIC" || fail "batch_pic: $back is not A.PIC byte for byte"
done
# Values given as --opt=value ("--at=X Y": the first value after "=").
run batch_equals to-png A.PIC B.PIC --out-dir=pngs_equals --scale=2
expect_status batch_equals 0
for name in A.png B.png; do
  cmp -s "$work/pngs_equals/$name" "$work/pngs/$name" || fail "batch_equals: $name differs from --scale 2"
done
run at_equals from-png plain/A.png a_equals.PIC --at=100 50
expect_status at_equals 0
cmp -s "$work/a_equals.PIC" "$work/A.PIC" || fail "at_equals: not A.PIC byte for byte"
# After "--" a name with "=" is a file.
run dashes to-png -- A.PIC --scale=2
expect_status dashes 0
[[ -f "$work/--scale=2" ]] || fail "dashes: no file --scale=2"
# A missing input fails alone: the others are converted, the status is 1.
run batch_missing to-png A.PIC none.pic B.PIC --out-dir more
expect_status batch_missing 1
[[ $(grep -v ': warning: ' "$work/batch_missing.err") == "pentra2-pic: none.pic: File not found" ]] || fail "batch_missing: stderr $(cat "$work/batch_missing.err")"
[[ -f "$work/more/A.png" && -f "$work/more/B.png" ]] || fail "batch_missing: the other files were not converted"
# Two inputs of one name would write one output twice.
mkdir -p "$work/other"
cp "$work/B.PIC" "$work/other/A.PIC"
run batch_clash to-png A.PIC other/A.PIC --out-dir clash
expect_status batch_clash 1
grep -q '^pentra2-pic: other/A.PIC: its output clash/A.png is also the output of an earlier input' "$work/batch_clash.err" || fail "batch_clash: $(cat "$work/batch_clash.err")"

# The title image: DAT -> PNG -> DAT gives the same file.
run title_png from-dat "$source_dir/pxdat/PENTRA2.DAT" title.png
expect_status title_png 0
run title_dat title title.png title.dat
expect_status title_dat 0
cmp -s "$work/title.dat" "$source_dir/pxdat/PENTRA2.DAT" || fail "title_dat: the title image file did not come back byte for byte"

# A picture saved by the program: its file holds what the screen shows
# inside the saved rectangle, and it survives PIC -> PNG -> PIC.
mkdir -p "$work/drive/pxdat" "$work/drive/pxpic"
cp "$source_dir/pxdat/PENTRA2.DAT" "$work/drive/pxdat/"
keys='{wait 60}x{wait 5} 6666666666 c40{Enter}2222222 ++++++ 44444 i25{Enter}c100{Enter} 8888888888 {wait 2}s tester{Enter}3{Enter}{wait 5}q'
(cd "$work" && "$runner" --dir drive --keys "$keys" --screen saved.png >/dev/null 2>&1)
saved="$work/drive/pxpic/TESTER.PIC"
if [[ ! -f $saved ]]; then
  fail "program: no picture saved"
else
  run saved_png to-png drive/pxpic/TESTER.PIC tester.png
  expect_status saved_png 0
  read -r min_x max_x min_y max_y < <(head -n 4 "$saved" | tr -d '\r' | tr '\n' ' ')
  run saved_back from-png tester.png tester.pic --at $((min_x + 1)) $((min_y + 1))
  expect_status saved_back 0
  cmp -s "$work/tester.pic" "$saved" || fail "saved: PIC -> PNG -> PIC changed the program's file"
  # The whole screen as numbers, line 5 + 320 y + x holding pixel (x, y).
  run screen_pic from-png saved.png screen.pic --at 0 0
  expect_status screen_pic 0
  awk -v x0="$min_x" -v x1="$max_x" -v y0="$min_y" -v y1="$max_y" '
    { sub(/\r$/, "") }
    NR > 4 { i = NR - 5; x = i % 320; y = int(i / 320)
             if (x > x0 && x < x1 && y > y0 && y < y1) print }' "$work/screen.pic" >"$work/screen_part.txt"
  tail -n +5 "$saved" | tr -d '\r' >"$work/saved_part.txt"
  cmp -s "$work/screen_part.txt" "$work/saved_part.txt" || fail "saved: the picture differs from the screen after Save"
  grep -qv '^ 0 $' "$work/saved_part.txt" || fail "saved: the picture is empty"
fi

finish
