#!/usr/bin/env bash
# Save, end to end: the bytes of the picture files it writes, the border,
# off-screen pixels, prompt texts inside the rectangle, cancel, saving twice.
# $1 = the pentra2-headless program, $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"

# lines FILE: the number of CR LF lines.
lines() { grep -c $'\r$' "$1"; }

# The colour at (150, 110) when Save starts is the colour under the cursor,
# not the cursor's own colour: Save puts the saved colour back first.
# Fresh start, an unbound key shows the cursor in colour 3 over black.
run_clean fresh '{Enter}r{snap fresh.png}stester{Enter}0{Enter}q'
[[ $(screen pixel "$work/fresh.png" 150 110) == 3 ]] || fail "fresh: the cursor is not shown in colour 3"
expect_bytes "$work/fresh/pxpic/TESTER.PIC" ' 149 \r\n 151 \r\n 109 \r\n 111 \r\n 0 \r\n'
[[ $(ls "$work/fresh/pxpic") == TESTER.PIC ]] || fail "fresh: pxpic holds $(ls "$work/fresh/pxpic")"
[[ $(ls "$work/fresh") == $'pxdat\npxpic' ]] || fail "fresh: the folder holds $(ls "$work/fresh")"

# A line of colour 3 through (150, 110), Default, colour 4, and back onto the
# line: the cursor shows 4 over a pixel of 3.
run_clean under '{Enter} 6 d+4{snap under.png}stester{Enter}0{Enter}q'
[[ $(screen pixel "$work/under.png" 150 110) == 4 ]] || fail "under: the cursor is not shown in colour 4"
expect_bytes "$work/under/pxpic/TESTER.PIC" ' 149 \r\n 151 \r\n 109 \r\n 111 \r\n 3 \r\n'

# Border 2 around a box 100..120 x 50..60, taken from a loaded picture; the
# interior reaches rows 7 and 8, where "Type 'Q' to Cancel" stands.
make_folder "$work/border"
screen write-picture "$work/border/pxpic/BOX.PIC" 100 120 50 60 xy
run_clean border '{Enter}lbox{Enter}stester{Enter}2{snap border.png}{Enter}q'
pic=$work/border/pxpic/TESTER.PIC
[[ $(bounds "$pic") == "97 123 47 63" ]] || fail "border: bounds $(bounds "$pic")"
[[ $(lines "$pic") == 379 ]] || fail "border: $(lines "$pic") lines, expected 4 + 25 x 15"
screen saved-matches "$pic" "$work/border.png" || fail "border: the pixels are not those on the screen"

# A box reaching above the screen: the cursor moved 23 steps of 5 up from
# y = 110 to y = -5. The five rows above the screen are stored as -1.
run_clean above "{Enter}$(printf '8%.0s' {1..23}) {snap above.png}stester{Enter}0{Enter}q"
pic=$work/above/pxpic/TESTER.PIC
[[ $(bounds "$pic") == "149 151 -6 111" ]] || fail "above: bounds $(bounds "$pic")"
[[ $(lines "$pic") == 120 ]] || fail "above: $(lines "$pic") lines, expected 4 + 116"
[[ $(sed -n 5,10p "$pic" | tr -d '\r' | xargs) == "-1 -1 -1 -1 -1 0" ]] ||
  fail "above: lines 5..10 are $(sed -n 5,10p "$pic" | tr -d '\r' | xargs)"
grep -q '^-1 '$'\r''$' "$pic" || fail "above: -1 is not written as '-1 ' CR LF"
# Below the prompt rows the column is what the screen showed.
screen saved-matches "$pic" "$work/above.png" --ignore 0 -10 319 63 || fail "above: the pixels below row 8 differ"

# A frame rectangle over the whole width and rows 6..8: the answers, the rest
# of the long hint and "Type 'Q' to Cancel" are saved as part of the picture,
# and x = -1 and x = 320 are off the screen. The snap shows the screen just
# before the border answer ends: the entry cursor (colour 2 by exclusive or)
# is still in row 6, column 4, and the canvas frame, drawn again after the
# answer, is still covered by the text.
make_folder "$work/prompts"
screen write-picture "$work/prompts/pxpic/WIDE.PIC" -1 320 40 63 xy
run_clean prompts '{Enter}lwide{Enter}stester{Enter}0{snap prompts.png}{Enter}q'
pic=$work/prompts/pxpic/TESTER.PIC
[[ $(bounds "$pic") == "-2 321 39 64" ]] || fail "prompts: bounds $(bounds "$pic")"
[[ $(grep -c '^-1 ' "$pic") == 48 ]] || fail "prompts: $(grep -c '^-1 ' "$pic") values of -1, expected 2 x 24"
screen saved-matches "$pic" "$work/prompts.png" --xor 6 4 2 --fill 5 40 5 63 3 --fill 314 40 314 63 3 ||
  fail "prompts: the saved rows 6..8 are not the screen"
# Column 1 is crossed by the canvas frame.
row7=$(screen file-text "$pic" "$font" 7)
row8=$(screen file-text "$pic" "$font" 8)
[[ ${row7:1:17} == "ype 'Q' to Cancel" ]] || fail "prompts: the file's row 7 reads '$row7'"
[[ ${row8:1:7} == " tester" ]] || fail "prompts: the file's row 8 reads '$row8'"

# Rows 4 and 5: row 4 is blank after the border prompt is wiped, then the
# canvas frame and "Saving Now" (colour 6, columns 12..21) are drawn; row 5
# keeps the 13 blanks and the rest of the long hint.
make_folder "$work/saving"
screen write-picture "$work/saving/pxpic/WIDE.PIC" -1 320 24 39 xy
run_clean saving '{Enter}lwide{Enter}stester{Enter}0{snap saving.png}{Enter}q'
pic=$work/saving/pxpic/TESTER.PIC
[[ $(bounds "$pic") == "-2 321 23 40" ]] || fail "saving: bounds $(bounds "$pic")"
screen saved-matches "$pic" "$work/saving.png" --xor 6 4 2 --fill 0 24 319 31 0 \
  --fill 5 25 314 25 3 --fill 5 25 5 40 3 --fill 314 25 314 40 3 --ignore 88 24 167 31 ||
  fail "saving: rows 4 and 5 are not as the prompts left them"
row4=$(screen file-text "$pic" "$font" 4)
[[ ${row4:11:10} == "Saving Now" ]] || fail "saving: the file's row 4 reads '$row4'"
[[ $(screen file-histogram "$pic" 88 24 167 31) =~ ^0:[0-9]+\ 6:[0-9]+$ ]] || fail "saving: 'Saving Now' is not in colour 6"

# Saving twice widens twice.
run_clean twice '{Enter}sfirst{Enter}1{Enter}stester{Enter}0{Enter}q'
expect_bytes "$work/twice/pxpic/FIRST.PIC" " 148 \r\n 152 \r\n 108 \r\n 112 \r\n$(printf ' 0 \\r\\n%.0s' {1..9})"
expect_bytes "$work/twice/pxpic/TESTER.PIC" " 147 \r\n 153 \r\n 107 \r\n 113 \r\n$(printf ' 0 \\r\\n%.0s' {1..25})"

# A box one pixel wide saved with border -1 has no interior column: one value
# per row, at x = minX + 1, for the rows minY + 2 .. maxY - 1. Step 1 ("m"
# five times), a line from (151, 110) to (151, 120). That column is the right
# side of the colour-2 frame Save draws, so the values are 2.
run_clean narrow "{Enter}mmmmm6 $(printf '2%.0s' {1..10}) stester{Enter}-1{Enter}{snap narrow.png}q"
expect_bytes "$work/narrow/pxpic/TESTER.PIC" " 150 \r\n 151 \r\n 110 \r\n 120 \r\n$(printf ' 2 \\r\\n%.0s' {1..8})"
# reload walks the same positions: the eight pixels come back, the rest of the
# line is gone.
for y in 110 111 112 119 120; do
  want=0
  ((y >= 112 && y <= 119)) && want=2
  [[ $(screen pixel "$work/narrow.png" 151 "$y") == "$want" ]] || fail "narrow: (151,$y) is not $want after the reload"
done

# "q" and "Q" cancel: nothing is written, the screen is cleared and rebuilt,
# saveBox stays as it was.
run_clean blank '{Enter}{snap blank.png}'
for answer in q Q; do
  name=cancel_$answer
  run_clean "$name" "{Enter} 66 {snap $name.before.png}s$answer{Enter}{snap $name.png}"
  [[ $(screen pixel "$work/$name.before.png" 155 110) == 3 ]] || fail "$name: no line before the cancel"
  [[ -z $(ls "$work/$name/pxpic") ]] || fail "$name: wrote $(ls "$work/$name/pxpic")"
  screen same "$work/$name.png" "$work/blank.png" || fail "$name: the screen is not the empty editor screen"
  run_clean "$name" "{Enter} 66 s$answer{Enter}stester{Enter}0{Enter}q"
  expect_bytes "$work/$name/pxpic/TESTER.PIC" " 149 \r\n 161 \r\n 109 \r\n 111 \r\n$(printf ' 0 \\r\\n%.0s' {1..11})"
done

finish
