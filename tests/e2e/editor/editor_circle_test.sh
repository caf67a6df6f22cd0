#!/usr/bin/env bash
# The circle tool through the radius question, rejected answers with
# "Redo from start", and radii the display refuses.
source "$(dirname "$0")/../../lib/test_lib.sh"

# Radius 10 around the cursor at (150,110): 52 pixels, 10 left and right,
# 8 up and down; the question is asked at (4,13) and answered on row 5.
run circle '{Enter}i10{snap circle_asked.png}{Enter}'
expect_ended circle script
expect_screen circle_asked.png <<'EOF'
text 4 13 6 |Enter Radius:|
text 5 1 6 |? 10|
only 6 32 32 39 39
count 3 6 26 313 164 0
EOF
expect_screen circle.png <<'EOF'
circle 150 110 10 3
count 3 6 26 313 164 52
px 140 110 3
px 160 110 3
px 150 102 3
px 150 118 3
px 150 101 0
px 150 110 0
# The question and the answer are blanked, the frame drawn over them again.
only 0 96 24 199 24
only 0 96 26 199 31
only 0 0 32 4 39
only 0 6 32 95 39
only 3 5 25 314 25
only 3 5 25 5 165
EOF

# radius typed, the radius drawn (in colour 4, the cursor pixel at the
# centre), and the pixels of colour 4 on the canvas.
while read -r name typed r pixels; do
  run "$name" "{Enter}+i$typed{Enter}"
  expect_ended "$name" script
  expect_screen "$name.png" <<EOF
circle 150 110 $r 4
count 4 6 26 313 164 $pixels
px 150 110 4
EOF
done <<'EOF'
radius_0 0 0 1
radius_minus_0 -0 0 1
radius_half .5 0 1
radius_1 1 1 5
radius_1_5 1.5 2 13
radius_2_5 2.5 2 13
radius_3_5 3.5 4 21
EOF

# A circle larger than the canvas: only the outline, also outside the frame.
run large '{Enter}i90{Enter}'
expect_screen large.png <<'EOF'
outline 150 110 90 3
none 3 95 65 205 155
px 60 110 3
px 240 110 3
px 150 35 3
px 150 185 3
px 150 110 0
EOF

# A rejected answer: row 5 keeps the typed line, row 6 stays empty, row 7
# has "Redo from start" and row 8 the new "? " with the entry cursor after it.
run redo '{Enter}iabc{Enter}{snap redo_asked.png}10{Enter}'
expect_ended redo script
expect_screen redo_asked.png <<'EOF'
text 4 13 6 |Enter Radius:|
text 5 1 6 |? abc|
only 0 6 40 313 47
text 7 1 6 |Redo from start|
text 8 1 6 |? |
only 6 16 56 23 63
EOF
# Afterwards only rows 4 and 5 are blanked; rows 7 and 8 keep their text
# (the frame's left edge at x = 5 is drawn again through column 1).
expect_screen redo.png <<'EOF'
circle 150 110 10 3
count 3 6 26 313 164 52
only 0 6 32 95 39
only 0 6 40 313 47
text 7 2 6 |edo from start|
text 8 2 6 | 10|
only 3 5 25 5 165
EOF

# Rejected answers of each kind give the same rows.
for typed in '12abc' 'abc' '1,2' '1 2 3x'; do
  name=redo_$(printf '%s' "$typed" | tr -c 'a-z0-9' '_')
  run "$name" "{Enter}i$typed{Enter}{snap $name.asked.png}"
  expect_screen "$name.asked.png" <<EOF
text 5 1 6 |? $typed|
text 7 1 6 |Redo from start|
text 8 1 6 |? |
EOF
done

# Twice rejected: the second "Redo from start" on row 10, "? " on row 11.
run redo_twice '{Enter}iabc{Enter}x{Enter}{snap redo_twice_asked.png}7{Enter}'
expect_ended redo_twice script
expect_screen redo_twice_asked.png <<'EOF'
text 7 1 6 |Redo from start|
text 8 1 6 |? x|
only 0 6 64 313 71
text 10 1 6 |Redo from start|
text 11 1 6 |? |
EOF
expect_screen redo_twice.png <<'EOF'
circle 150 110 7 3
EOF

# A number beyond the range: "Overflow" on row 7, then "Redo from start" and
# the new "? " on the rows below it.
run overflow '{Enter}i1E39{Enter}{snap overflow_asked.png}7{Enter}'
expect_ended overflow script
expect_screen overflow_asked.png <<'EOF'
text 5 1 6 |? 1E39|
text 7 1 6 |Overflow|
text 8 1 6 |Redo from start|
text 9 1 6 |? |
EOF
expect_screen overflow.png <<'EOF'
circle 150 110 7 3
EOF

# The colour question rejects the same way; the answer then counts.
run colour_redo '{Enter}c1,2{Enter}{snap colour_redo_asked.png}5{Enter}6'
expect_screen colour_redo_asked.png <<'EOF'
text 4 13 6 |Enter Color:|
text 5 1 6 |? 1,2|
text 7 1 6 |Redo from start|
text 8 1 6 |? |
EOF
expect_screen colour_redo.png <<'EOF'
text 7 2 6 |edo from start|
text 8 2 6 | 5|
text 2 16 5 | 5 |
px 155 110 5
EOF

# The questions and their clearing blanks replace whatever was drawn in
# their cells: here a canvas flooded in colour 4 from its left edge, the
# cursor left at (6,110).
flooded="{Enter}+$(printf '4%.0s' {1..28})mmmmmmmm4f"
run erase_radius "${flooded}i5{Enter}"
expect_screen erase_radius.png <<'EOF'
only 4 88 26 95 31
only 0 96 26 199 31
only 4 200 26 207 31
only 0 6 32 95 39
only 4 96 32 103 39
only 3 5 25 314 25
only 3 5 25 5 165
EOF
run erase_colour "${flooded}c7{Enter}"
expect_screen erase_colour.png <<'EOF'
only 4 64 26 71 31
only 0 72 26 199 31
only 4 200 26 207 31
only 0 6 32 63 39
only 4 64 32 71 39
EOF
# The shade question: its blanks stay, and the shade from a cursor inside the
# flood paints only the cursor pixel, which the fill first sets to 0.
run erase_speed "${flooded}h1{Enter}"
expect_screen erase_speed.png <<'EOF'
only 4 72 26 79 31
only 0 80 26 223 31
only 4 224 26 231 31
only 0 6 32 127 39
only 4 128 32 135 39
px 6 110 17
px 7 110 4
px 6 109 4
px 6 111 4
count 17 6 26 313 164 1
EOF

# Radii the display refuses end the program with the report line.
while read -r name typed message; do
  run "$name" "{Enter}i$typed{Enter}6"
  expect_ended "$name" program
  read_console "$name"
  checks=$((checks + 1))
  [[ $console =~ ^$'\r\n'"$message in module PENTRA2  at address "[0-9A-F]{4}:[0-9A-F]{4}$'\r\n'$ ]] ||
    fail "$name: console output |$console|"
done <<'EOF'
negative -1 Illegal function call
negative_small -.4 Illegal function call
too_large 32767.5 Overflow
EOF
run largest '{Enter}i32767.4{Enter}'
expect_ended largest script
expect_console largest ""

finish
