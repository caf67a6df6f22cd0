#!/usr/bin/env bash
# The road of one key press: "6" restores the pixel under the cursor, moves
# the cursor by the step, prints the coordinates at row 3 in colour 4 and
# draws the cursor pixel in the drawing colour. The other directions, the
# pixel under the cursor restored when it moves on, and a cursor off the
# screen.
source "$(dirname "$0")/../../lib/test_lib.sh"

run right '{Enter}6'
expect_ended right script
expect_screen right.png <<'EOF'
px 155 110 3
px 150 110 0
count 3 6 26 313 164 1
text 3 12 1 |X:|
text 3 14 4 | 155 |
text 3 22 1 |Y:|
text 3 24 4 | 110 |
text 2 16 3 | 3 |
EOF

# key, then the cursor position and the coordinates printed.
while read -r name keys x y; do
  run "$name" "{Enter}$keys"
  expect_ended "$name" script
  expect_screen "$name.png" <<EOF
px $x $y 3
count 3 6 26 313 164 1
text 3 15 4 |$(printf '%-3s' "$x")|
text 3 25 4 |$(printf '%-3s' "$y")|
EOF
done <<'EOF'
left 4 145 110
up 8 150 105
down 2 150 115
right_twice 66 160 110
round_trip 6842 150 110
step_6 m6 156 110
EOF

# Colour 4 moved up onto the frame and past it: the frame pixel is drawn in
# the cursor colour while the cursor is on it and is restored in 3 after.
on_frame="{Enter}+$(printf '8%.0s' {1..17})"
run on_frame "$on_frame"
expect_screen on_frame.png <<'EOF'
px 150 25 4
px 150 30 0
only 3 5 25 149 25
only 3 151 25 314 25
text 3 25 4 |25 |
EOF
run past_frame "${on_frame}8"
expect_screen past_frame.png <<'EOF'
px 150 25 3
px 150 20 4
only 3 5 25 314 25
text 3 25 4 |20 |
EOF

# Off the top of the screen: no cursor pixel, negative coordinates printed;
# back on the screen the cursor shows again.
off_top="{Enter}$(printf '8%.0s' {1..23})"
run off_top "$off_top"
expect_ended off_top script
expect_screen off_top.png <<'EOF'
text 3 24 4 |-5 |
count 3 6 26 313 164 0
only 3 5 25 314 25
EOF
run back_on "${off_top}22222222222222222222222"
expect_screen back_on.png <<'EOF'
text 3 24 4 | 110 |
px 150 110 3
count 3 6 26 313 164 1
only 3 5 25 314 25
EOF

finish
