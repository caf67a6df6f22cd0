#!/usr/bin/env bash
# The drawing colour: "+" and "-" within 1..250, the "c" prompt with its
# range rule, and a fractional colour printed with its fraction and drawn
# rounded to the nearest even.
source "$(dirname "$0")/../../lib/test_lib.sh"

# keys, then the colour printed at (2,16), the colour it is printed in, and
# the colour of the cursor pixel at (155,110).
while read -r name keys shown drawn; do
  run "$name" "{Enter}$keys"
  expect_ended "$name" script
  expect_screen "$name.png" <<EOF
text 2 16 $drawn | $shown |
px 155 110 $drawn
px 150 110 0
count $drawn 6 26 313 164 1
EOF
done <<'EOF'
plus_twice ++6 5 5
minus_to_1 --6 1 1
minus_at_1 ---6 1 1
typed_250 c250{Enter}6 250 250
plus_at_250 c250{Enter}+6 250 250
minus_from_250 c250{Enter}-6 249 249
typed_1_minus c1{Enter}-6 1 1
typed_0 ++c0{Enter}6 3 3
typed_251 ++c251{Enter}6 3 3
typed_minus ++c-7{Enter}6 3 3
fraction c3.5{Enter}6 3.5 4
fraction_plus c3.5{Enter}+6 4.5 4
fraction_plus_twice c3.5{Enter}++6 5.5 6
fraction_low c2.5{Enter}6 2.5 2
fraction_small c1.4{Enter}6 1.4 1
fraction_below_1 c0.6{Enter}6 3 3
fraction_above_250 c250.4{Enter}6 3 3
fraction_plus_past_250 c249.5{Enter}+6 250.5 250
EOF

# The question and its answer while it is asked: "Enter Color:" at (4,13) and
# "? " on row 5 in colour 6, with the entry cursor after the typed text.
run asking '{Enter}c42{snap asking_now.png}{Enter}'
expect_screen asking_now.png <<'EOF'
text 4 13 6 |Enter Color:|
text 5 1 6 |? 42|
only 6 32 32 39 39
text 2 17 6 |3|
EOF
# Afterwards row 4 columns 10..25 and row 5 columns 1..8 are blank again, the
# frame is drawn over them, and the colour is printed twice at (2,16).
expect_screen asking.png <<'EOF'
only 0 72 24 199 24
only 0 72 26 199 31
only 0 0 32 4 39
only 0 6 32 63 39
only 3 5 25 314 25
only 3 5 25 5 165
text 2 16 42 | 42 |
count 42 6 26 313 164 0
EOF

finish
