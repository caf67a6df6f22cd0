#!/usr/bin/env bash
# The editor screen as the title hands over to it: the canvas frame, the
# menu labels and their colours, the hot-key letters, the status values;
# then what the first key pass reprints.
source "$(dirname "$0")/../../lib/test_lib.sh"

run fresh '{Enter}'
expect_ended fresh script
expect_console fresh ""
expect_screen fresh.png <<'EOF'
# The canvas frame in colour 3, nothing inside it or around it yet.
only 3 5 25 314 25
only 3 314 25 314 165
only 3 5 165 314 165
only 3 5 25 5 165
only 0 6 26 313 164
only 0 0 24 319 24
only 0 0 25 4 165
only 0 315 25 319 165
only 0 0 166 319 167
# The menu rows, all cells.
text 1 1 * | Flood Save Load New Shade Rotate Quit  |
text 2 1 * |         Color: 3   Move: 5             |
text 3 1 * |           X:        Y:                 |
text 22 1 * | Erase     Pixel     Circle    Default  |
text 23 1 * |                                        |
text 24 1 * |                                        |
text 25 1 * |                                        |
# Label colours, with the hot-key letters over them in colour 30.
text 1 2 30 |F|
text 1 3 2 |lood|
text 1 8 30 |S|
text 1 9 3 |ave|
text 1 13 30 |L|
text 1 14 4 |oad|
text 1 18 30 |N|
text 1 19 5 |ew|
text 1 22 6 |S|
text 1 23 30 |h|
text 1 24 6 |ade|
text 1 28 30 |R|
text 1 29 9 |otate|
text 1 35 30 |Q|
text 1 36 8 |uit|
text 22 2 30 |E|
text 22 3 13 |rase|
text 22 12 30 |P|
text 22 13 14 |ixel|
text 22 22 115 |C|
text 22 23 30 |i|
text 22 24 115 |rcle|
text 22 32 30 |D|
text 22 33 2 |efault|
text 2 10 30 |C|
text 2 11 145 |olor:|
text 2 21 30 |M|
text 2 22 145 |ove:|
# The starting colour and step in colour 6, the coordinate labels in 1.
text 2 17 6 |3|
text 2 27 6 |5|
text 3 12 1 |X:|
text 3 22 1 |Y:|
# Colour indices reach the PNG as the default palette.
pal 0 0 0 0
pal 2 0 170 0
pal 3 0 170 170
pal 30 227 227 227
pal 115 113 85 0
pal 145 57 113 69
pal 250 0 0 0
EOF

# An unbound key runs the status steps only: the colour is reprinted at
# (2,16) in the drawing colour, the coordinates at row 3 in colour 4, and
# the cursor shows as one pixel of colour 3.
run unbound '{Enter}r'
expect_ended unbound script
expect_screen unbound.png <<'EOF'
text 2 1 * |         Color: 3   Move: 5             |
text 2 17 3 |3|
text 2 27 6 |5|
text 3 1 * |           X: 150    Y: 110             |
text 3 15 4 |150|
text 3 25 4 |110|
text 3 12 1 |X:|
px 150 110 3
count 3 6 26 313 164 1
only 3 5 25 314 25
EOF

finish
