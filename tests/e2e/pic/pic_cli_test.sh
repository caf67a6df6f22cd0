#!/usr/bin/env bash
# The command line of pentra2-pic: help, usage errors and exit statuses,
# one-line errors, batch conversion with --out-dir, a picture saved by the
# program converted and compared with its screen, palette files, colours,
# --fit, off-screen warnings, --force, "-", and names Load opens.
# $1 = the pentra2-headless program (pentra2-pic is built beside it), $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"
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
for command in to-png from-png title from-dat palette timelapse; do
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
expect_usage_error timelapse_one_file timelapse a.keys
expect_usage_error timelapse_fps timelapse a.keys b.png --fps 0
expect_usage_error timelapse_every timelapse a.keys b.png --every x
expect_usage_error at_one from-png a.png b.pic --at 5
expect_usage_error at_fraction from-png a.png b.pic --at 5 6.5
expect_usage_error at_on_to_png to-png a.pic b.png --at 1 2
expect_usage_error title_batch title a.png --out-dir d
expect_usage_error dat_three from-dat a.dat b.png c.png
expect_usage_error unknown_option from-dat a.dat b.png --frobnicate
expect_usage_error aspect_value to-png a.pic b.png --aspect=yes
expect_usage_error scale_equals_word to-png a.pic b.png --scale=two
expect_usage_error palette_extension palette colours.txt
expect_usage_error palette_no_extension palette colours
expect_usage_error palette_stdout palette -
expect_usage_error palette_two palette a.gpl b.gpl
expect_usage_error palette_none palette
expect_usage_error colors_range from-png a.png b.pic --colors 31-16
expect_usage_error colors_256 from-png a.png b.pic --colors 0-256
expect_usage_error colors_missing from-png a.png b.pic --colors
expect_usage_error colors_on_title title a.png b.dat --colors 1-250
expect_usage_error dither_value from-png a.png b.pic --dither=yes
expect_usage_error fit_on_to_png to-png a.pic b.png --fit
expect_usage_error force_value to-png a.pic b.png --force=yes
expect_usage_error stdin_batch from-png - --out-dir d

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
cp "$work/a.png" "$work/a2.png"
run batch_pic from-png plain/A.png a2.png --out-dir back --at 100 50
expect_status batch_pic 0
for back in back/A.PIC back/a2.PIC; do
  cmp -s "$work/$back" "$work/A.PIC" || fail "batch_pic: $back is not A.PIC byte for byte"
done
# a.png would be a.PIC, which Load takes for A.PIC: the same picture twice.
run batch_case from-png plain/A.png a.png --out-dir case --at 100 50
expect_status batch_case 1
[[ $(cat "$work/batch_case.err") == "pentra2-pic: a.png: its output case/A.PIC is also the output of an earlier input; not converted" ]] ||
  fail "batch_case: $(cat "$work/batch_case.err")"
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

# Inputs that are not regular files are refused at once, in one line,
# rather than read for ever: a FIFO, a link to a device.
mkfifo "$work/fifo.pic"
ln -s /dev/zero "$work/zero.pic"
for input in fifo zero; do
  (cd "$work" && timeout 10 "$pic" to-png $input.pic $input.png >"$work/$input.out" 2>"$work/$input.err")
  echo $? >"$work/$input.status"
  expect_status $input 1
  [[ $(cat "$work/$input.err") == "pentra2-pic: $input.pic: is not a regular file" ]] ||
    fail "$input: stderr '$(cat "$work/$input.err")'"
  [[ ! -e $work/$input.png ]] || fail "$input: wrote a PNG"
done

# A large picture, read as a stream in one pass: 1500 x 1000 pixels and
# 100000 values beyond them, its PNG back as a picture gives the same lines.
python3 - "$work/large.pic" "$work/large_interior.pic" <<'PY'
import sys
w, h = 1500, 1000
lines = ["-1 \r\n", " %d \r\n" % w, "-1 \r\n", " %d \r\n" % h]
lines += ["%s \r\n" % ((" %d" if v >= 0 else "%d") % v) for v in
          ((x * 7 + y * 3) % 257 - 1 for y in range(h) for x in range(w))]
interior = "".join(lines).encode()
with open(sys.argv[1], "wb") as f:
    f.write(interior)
    f.write(b" 9 \r\n" * 100000)
# -1 (off the screen) is colour 0 in the PNG and comes back as 0.
body = [l if i < 4 or l != "-1 \r\n" else " 0 \r\n" for i, l in enumerate(lines)]
open(sys.argv[2], "wb").write("".join(body).encode())
PY
run large to-png large.pic large.png
expect_status large 0
grep -q "100000 values beyond the interior" "$work/large.err" || fail "large: $(cat "$work/large.err")"
run large_back from-png large.png large_back.pic --at 0 0
expect_status large_back 0
cmp -s "$work/large_back.pic" "$work/large_interior.pic" || fail "large: PIC -> PNG -> PIC changed the pixels"

# The same pixels as an RGB PNG of palette colours, plain and interlaced,
# are read a row at a time (the interlaced one whole): each pixel takes the
# first palette entry of its colour, so the picture is large_interior.pic
# with duplicate colours at their first index. An interlaced PNG too large
# to hold is refused in one line before it is decoded.
run swatch palette swatch.png
python3 - "$work/swatch.png" "$work" "$helpers" <<'PY'
import struct, sys, zlib
folder = sys.argv[2]
sys.path.insert(0, sys.argv[3])
from make_png import chunk
from screen import chunks
plte = next(body for kind, body in chunks(sys.argv[1]) if kind == b"PLTE")
colours = [plte[3 * i:3 * i + 3] for i in range(256)]
first = [colours.index(c) for c in colours]
w, h = 1500, 1000
index = lambda x, y: max((x * 7 + y * 3) % 257 - 1, 0)
def png(name, width, height, interlace, raw):
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, interlace)
    open(f"{folder}/{name}", "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                                         chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
rows = lambda xs, ys: b"".join(b"\0" + b"".join(colours[index(x, y)] for x in xs) for y in ys)
png("rgb.png", w, h, 0, rows(range(w), range(h)))
passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
png("adam7.png", w, h, 1, b"".join(rows(range(x0, w, dx), range(y0, h, dy)) for x0, y0, dx, dy in passes))
png("adam7_huge.png", 2600, 2600, 1, b"\0")
lines = ["-1 \r\n", " %d \r\n" % w, "-1 \r\n", " %d \r\n" % h]
lines += [" %d \r\n" % first[index(x, y)] for y in range(h) for x in range(w)]
open(f"{folder}/rgb_expected.pic", "wb").write("".join(lines).encode())
PY
for input in rgb adam7; do
  run "${input}_pic" from-png $input.png $input.pic --at 0 0
  expect_status "${input}_pic" 0
  cmp -s "$work/$input.pic" "$work/rgb_expected.pic" || fail "$input.png: not the picture of its palette colours"
done
expect_error adam7_huge \
  "pentra2-pic: adam7_huge.png: too large for an interlaced PNG (2600 x 2600 pixels, at most 6291456 of this kind): save it without interlacing" \
  from-png adam7_huge.png x.pic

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

# The palette: each format by its extension (read back in the unit test);
# here the command, the shape of its files and its refusals.
for name in pal.gpl pal.pal pal.act pal.png PAL.GPL; do
  run "palette_$name" palette "$name"
  expect_status "palette_$name" 0
  [[ ! -s "$work/palette_$name.err" && ! -s "$work/palette_$name.out" ]] || fail "palette_$name: printed something"
done
[[ $(head -n 1 "$work/pal.gpl") == "GIMP Palette" && $(wc -l <"$work/pal.gpl") == 260 ]] || fail "palette: pal.gpl $(head -n 1 "$work/pal.gpl")"
[[ $(sed -n 6p "$work/pal.gpl") == $'  0   0 170\tIndex 1' ]] || fail "palette: entry 1 of pal.gpl: $(sed -n 6p "$work/pal.gpl")"
cmp -s <(head -c 21 "$work/pal.pal") <(printf 'JASC-PAL\r\n0100\r\n256\r\n') || fail "palette: pal.pal header"
[[ $(sed -n 5p "$work/pal.pal") == $'0 0 170\r' ]] || fail "palette: entry 1 of pal.pal: $(sed -n 5p "$work/pal.pal" | od -c)"
[[ $(stat -c %s "$work/pal.act") == 768 ]] || fail "palette: pal.act is $(stat -c %s "$work/pal.act") bytes"
[[ $(od -An -tu1 -j3 -N3 "$work/pal.act" | xargs) == "0 0 170" ]] || fail "palette: entry 1 of pal.act"
[[ $(screen header "$work/pal.png") == "16 16 8 3 256" ]] || fail "palette: pal.png header $(screen header "$work/pal.png")"
[[ $(screen pixel "$work/pal.png" 5 1) == 21 ]] || fail "palette: pixel (5, 1) of the swatch"
cmp -s "$work/pal.gpl" "$work/PAL.GPL" || fail "palette: .GPL differs from .gpl"
# The swatch comes in with its indices kept: pixel i is colour i.
run swatch_pic from-png pal.png swatch.PIC --at 0 0
expect_status swatch_pic 0
[[ $(tail -n +5 "$work/swatch.PIC" | tr -d '\r ' | xargs) == "$(seq 0 255 | xargs)" ]] || fail "swatch_pic: not the indices 0..255"

# --force: an existing output is left alone and named; with --force it is
# replaced. Every command writes this way.
for name in kept.gpl kept.png kept.PIC kept.DAT; do printf 'keep' >"$work/$name"; done
while read -r name args; do
  expect_error "exists_$name" "pentra2-pic: $name: exists already (--force replaces it)" $args "$name"
  [[ $(cat "$work/$name") == keep ]] || fail "exists_$name: the file was changed"
  run "force_$name" $args "$name" --force
  expect_status "force_$name" 0
  { [[ -s "$work/$name" ]] && ! cmp -s <(printf keep) "$work/$name"; } || fail "force_$name: the file was not replaced"
done <<'END'
kept.gpl palette
kept.png to-png A.PIC
kept.PIC from-png a.png
kept.DAT title a.png
END
# In a batch the other inputs go on.
run exists_batch to-png A.PIC none.pic --out-dir pngs
expect_status exists_batch 1
[[ $(cat "$work/exists_batch.err") == $'pentra2-pic: pngs/A.png: exists already (--force replaces it)\npentra2-pic: none.pic: File not found' ]] ||
  fail "exists_batch: $(cat "$work/exists_batch.err")"
[[ -z $(find "$work" -name '.*' -type f) ]] || fail "a temporary file was left: $(find "$work" -name '.*' -type f)"

# Its own input is never written over, --force or not, by any name for it.
ln -s A.PIC "$work/link.PIC"
ln "$work/b.png" "$work/hard.png"
cp "$work/A.PIC" "$work/A.before"
while read -r name args; do
  line="pentra2-pic: ${args##* }: is the input file; not written over"
  expect_error "own_$name" "$line" $args
  expect_error "own_force_$name" "$line" $args --force
done <<'END'
same to-png A.PIC A.PIC
dot from-png ./A.PIC A.PIC
link from-png link.PIC A.PIC
hard to-png b.png hard.png
END
cmp -s "$work/A.PIC" "$work/A.before" || fail "own: A.PIC was changed"
(cd "$work" && "$pic" from-png - A.PIC --force <A.PIC >/dev/null 2>own_stdin.err)
[[ $? == 1 && $(cat "$work/own_stdin.err") == "pentra2-pic: A.PIC: is the input file; not written over" ]] ||
  fail "own_stdin: $(cat "$work/own_stdin.err")"
mkdir -p "$work/self"
cp "$work/a.png" "$work/self/x.png"
expect_error own_batch "pentra2-pic: self/x.png: is the input file; not written over" to-png self/x.png --out-dir self --force

# No write goes through a link. A link at the output's name is refused as
# any file is, and with --force replaced by the output, its target left as
# it was, by every command.
mkdir -p "$work/links" "$work/links_tmp"
while read -r name args; do
  printf 'victim' >"$work/links/victim"
  ln -sfn victim "$work/links/$name"
  expect_error "link_$name" "pentra2-pic: links/$name: exists already (--force replaces it)" $args "links/$name"
  run "link_force_$name" $args "links/$name" --force
  expect_status "link_force_$name" 0
  [[ $(cat "$work/links/victim") == victim ]] || fail "link_force_$name: written through the link"
  [[ -f $work/links/$name && ! -L $work/links/$name ]] || fail "link_force_$name: the link is still there"
done <<'END'
L.PIC from-png a.png --at 100 50
L.png to-png A.PIC
L.gpl palette
S.png palette
L.DAT title a.png
END
cmp -s "$work/links/L.PIC" "$work/A.PIC" || fail "link_force_L.PIC: not A.PIC byte for byte"
# A dangling link at a hidden name the converter is about to choose (its
# pid in it): a temporary file beside the output, the copy of standard input
# or of standard output in TMPDIR. The file is made elsewhere, never at the
# link's target. The link is planted by the shell that then becomes
# pentra2-pic, so PID is known.
while read -r name link input out args; do
  rm -f "$work/links/made" "$work/links/$out"
  (cd "$work" && TMPDIR=$work/links_tmp bash -c 'ln -s "$0" "${1//PID/$$}" && shift && exec "$@"' \
    "$work/links/made" "$link" "$pic" $args <"$work/$input" >"$work/$name.out" 2>"$work/$name.err")
  echo $? >"$work/$name.status"
  expect_status "$name" 0
  [[ ! -e $work/links/made ]] || fail "$name: a file was made through the link at $link"
  [[ -n $(compgen -G "$work/${link//PID/*}") ]] || fail "$name: the link at $link is gone"
  cmp -s "$work/$out" "$work/A.PIC" || cmp -s "$work/$out" "$work/a.png" || fail "$name: $out is not the conversion"
done <<'END'
beside links/.P.PIC.PID.0 A.PIC links/P.PIC from-png a.png links/P.PIC --at 100 50
stdout links_tmp/.pentra2-pic-PID-0 A.PIC stdout.out to-png A.PIC -
stdin links_tmp/.pentra2-pic-PID-0 a.png links/I.PIC from-png - links/I.PIC --at 100 50
END

# "-": standard input and standard output, one file each way or both.
(cd "$work" && "$pic" to-png - - <A.PIC | "$pic" from-png - - --at 100 50 >stdio.PIC 2>stdio.err)
cmp -s "$work/stdio.PIC" "$work/A.PIC" || fail "stdio: PIC -> PNG -> PIC through pipes: $(cat "$work/stdio.err")"
(cd "$work" && "$pic" from-dat - - <"$source_dir/pxdat/PENTRA2.DAT" | "$pic" title - title_pipe.dat)
cmp -s "$work/title_pipe.dat" "$source_dir/pxdat/PENTRA2.DAT" || fail "stdio: the title image through pipes changed"
(cd "$work" && "$pic" to-png - - <a.png >stdin_bad.out 2>stdin_bad.err)
[[ $? == 1 && $(cat "$work/stdin_bad.err") == "pentra2-pic: -: not a picture file: it is a PNG file" && ! -s "$work/stdin_bad.out" ]] ||
  fail "stdin_bad: $(cat "$work/stdin_bad.err")"

# Colours: a ramp of RGB colours as the nearest colours, dithered, and both
# limited to the editor's drawing range 1-250; a default-palette PNG keeps
# its indices, and one outside --colors takes the nearest allowed colour.
make_png="python3 $helpers/make_png.py"
$make_png "$work/ramp.png" 256 16 ramp
values_of() { tail -n +5 "$work/$1" | tr -d '\r ' | sort -n | uniq | xargs; }
for mode in plain dither plain_1_250 dither_1_250; do
  opts=()
  [[ $mode == dither* ]] && opts+=(--dither)
  [[ $mode == *1_250 ]] && opts+=(--colors 1-250)
  run "ramp_$mode" from-png ramp.png "ramp_$mode.PIC" --at 0 0 "${opts[@]}"
  expect_status "ramp_$mode" 0
done
plain_count=$(values_of ramp_plain.PIC | wc -w)
dither_count=$(values_of ramp_dither.PIC | wc -w)
((dither_count > plain_count)) || fail "ramp: dithering uses $dither_count colours, the nearest colours $plain_count"
for mode in plain_1_250 dither_1_250; do
  for v in $(values_of "ramp_$mode.PIC"); do
    ((v >= 1 && v <= 250)) || fail "ramp_$mode: colour $v is outside 1-250"
  done
done
run indexed_colors from-png plain/B.png indexed.PIC --at 11 21 --colors 1-250
expect_status indexed_colors 0
[[ $(tail -n +5 "$work/indexed.PIC" | tr -d '\r ' | xargs) == "16 44 7" ]] || fail "indexed_colors: $(tail -n +5 "$work/indexed.PIC" | xargs)"
[[ $(cat "$work/indexed_colors.err") == "pentra2-pic: plain/B.png: warning: 1 pixel of colours that are not allowed drawn in the nearest allowed colour" ]] ||
  fail "indexed_colors: $(cat "$work/indexed_colors.err")"
run indexed_kept from-png plain/B.png kept.PIC --at 11 21 --colors 0,7,44 --force
[[ $(tail -n +5 "$work/kept.PIC" | tr -d '\r ' | xargs) == "0 44 7" && ! -s "$work/indexed_kept.err" ]] ||
  fail "indexed_kept: $(cat "$work/indexed_kept.err")"

# --fit: the bounds written for images of square pixels, centred on the
# canvas; a whole screen exported with --aspect comes back at 320 x 200.
screen write-picture "$work/screen.PIC" -1 320 -1 200 xy
run screen_aspect to-png screen.PIC aspect.png --aspect
$make_png "$work/vga.png" 640 480 ramp
$make_png "$work/square.png" 100 100 grey
$make_png "$work/tall.png" 100 1000 grey
while read -r name bounds; do
  run "fit_$name" from-png "$name.png" "F$name.PIC" --fit
  expect_status "fit_$name" 0
  [[ $(head -n 4 "$work/F$name.PIC" | tr -d '\r' | xargs) == "$bounds" ]] ||
    fail "fit_$name: bounds $(head -n 4 "$work/F$name.PIC" | tr -d '\r' | xargs), expected $bounds"
  [[ ! -s "$work/fit_$name.err" ]] || fail "fit_$name: $(cat "$work/fit_$name.err")"
done <<'END'
vga -1 320 -1 200
aspect -1 320 -1 200
square 109 210 53 137
tall 147 172 -1 200
END

# --fit canvas: the image fitted inside the canvas frame, centred in it or
# at --at; "--fit screen" is --fit. The editor's Load draws it there: the
# screen shows the picture inside its bounds, which lie within the frame,
# and the empty editor screen everywhere else.
mkdir -p "$work/canvas/pxdat" "$work/canvas/pxpic"
cp "$source_dir/pxdat/PENTRA2.DAT" "$work/canvas/pxdat/"
(cd "$work" && "$runner" --dir canvas --keys '{Enter}{snap canvas_blank.png}q' >/dev/null 2>&1)
$make_png "$work/wide.png" 1000 100 ramp
$make_png "$work/screenful.png" 320 200 ramp
while read -r name x0 x1 y0 y1 args; do
  bounds="$x0 $x1 $y0 $y1"
  run "canvas_$name" from-png $args "canvas/pxpic/$name.PIC"
  expect_status "canvas_$name" 0
  [[ ! -s "$work/canvas_$name.err" ]] || fail "canvas_$name: $(cat "$work/canvas_$name.err")"
  read -r min_x max_x min_y max_y < <(head -n 4 "$work/canvas/pxpic/$name.PIC" | tr -d '\r' | xargs)
  [[ "$min_x $max_x $min_y $max_y" == "$bounds" ]] || fail "canvas_$name: bounds $min_x $max_x $min_y $max_y, expected $bounds"
  ((min_x >= 5 && max_x <= 314 && min_y >= 25 && max_y <= 165)) ||
    fail "canvas_$name: bounds $min_x $max_x $min_y $max_y leave the frame from (5, 25) to (314, 165)"
  (cd "$work" && "$runner" --dir canvas --keys "{Enter}l$name{Enter}{snap canvas_$name.png}q" >/dev/null 2>&1)
  screen loaded-matches "$work/canvas/pxpic/$name.PIC" "$work/canvas_$name.png" "$work/canvas_blank.png" ||
    fail "canvas_$name: the loaded picture is not where its bounds say"
done <<'END'
vga 48 271 25 165 vga.png --fit canvas
wide 5 314 81 108 wide.png --fit=canvas
tall 150 168 25 165 tall.png --fit canvas --dither
square 109 210 53 137 square.png --fit canvas
full 25 293 25 165 screenful.png --fit canvas
corner 5 273 25 165 screenful.png --at 6 26 --fit canvas
END
run fit_screen from-png vga.png Fscreen.PIC --fit screen
cmp -s "$work/Fscreen.PIC" "$work/Fvga.PIC" || fail "fit_screen: --fit screen differs from --fit"
expect_usage_error fit_wall from-png vga.png x.PIC --fit=wall

# Off the screen: a warning, and the picture is written all the same.
while read -r name line args; do
  run "place_$name" from-png $args "P$name.PIC"
  expect_status "place_$name" 0
  line=${line//_/ }
  if [[ $line == - ]]; then
    [[ ! -s "$work/place_$name.err" ]] || fail "place_$name: $(cat "$work/place_$name.err")"
  else
    [[ $(cat "$work/place_$name.err") == "pentra2-pic: ${args%% *}: warning: $line" ]] || fail "place_$name: $(cat "$work/place_$name.err")"
  fi
  [[ -s "$work/P$name.PIC" ]] || fail "place_$name: no picture written"
done <<'END'
on - a.png --at 317 198
right 3_x_2_pixels_at_(318,_0)_lie_partly_off_the_320_x_200_screen:_the_program's_Load_draws_only_the_part_on_it a.png --at 318 0
above 3_x_2_pixels_at_(0,_-1)_lie_partly_off_the_320_x_200_screen:_the_program's_Load_draws_only_the_part_on_it a.png --at 0 -1
away 3_x_2_pixels_at_(320,_0)_lie_wholly_off_the_320_x_200_screen:_the_program's_Load_draws_none_of_it a.png --at 320 0
large 640_x_480_pixels_are_larger_than_the_320_x_200_screen:_the_program's_Load_draws_only_the_part_on_it_(--fit_scales_it_down) vga.png
END

# Names in a picture folder: one that Load cannot open is shortened to a
# new name, and the converter says which; the program then loads it.
mkdir -p "$work/named/pxdat" "$work/named/pxpic"
cp "$source_dir/pxdat/PENTRA2.DAT" "$work/named/pxdat/"
for name in "my long sprite.png" mylongsprite.png tiny.png; do cp "$work/a.png" "$work/$name"; done
run names from-png "my long sprite.png" mylongsprite.png tiny.png --out-dir named/pxpic --at 100 50
expect_status names 0
[[ $(cat "$work/names.err") == $'pentra2-pic: my long sprite.png: written as named/pxpic/MYLONG~1.PIC\npentra2-pic: mylongsprite.png: written as named/pxpic/MYLONG~2.PIC' ]] ||
  fail "names: $(cat "$work/names.err")"
[[ $(cd "$work/named/pxpic" && ls | xargs) == "MYLONG~1.PIC MYLONG~2.PIC tiny.PIC" ]] || fail "names: $(ls "$work/named/pxpic" | xargs)"
# Again: the names taken stay taken, the next one is new.
run names_again from-png "my long sprite.png" --out-dir named/pxpic --at 100 50
[[ $(cat "$work/names_again.err") == "pentra2-pic: my long sprite.png: written as named/pxpic/MYLONG~3.PIC" ]] || fail "names_again: $(cat "$work/names_again.err")"
(cd "$work" && "$runner" --dir named --keys '{Enter}lmylong~2{Enter}{snap named.png}q' >/dev/null 2>&1)
expect_screen named.png <<'END'
px 100 50 1
px 101 50 2
px 102 50 3
px 100 51 4
px 101 51 5
px 102 51 200
END

finish
