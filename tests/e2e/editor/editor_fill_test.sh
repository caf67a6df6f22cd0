#!/usr/bin/env bash
# Flood ("f") and shade ("h"): column by column from the cursor's column to
# the right, each column over the run of background through the start row,
# up to the canvas frame or anything else drawn.
source "$(dirname "$0")/../../lib/test_lib.sh"

frame_intact='only 3 5 25 314 25
only 3 314 25 314 165
only 3 5 165 314 165
only 3 5 25 5 165'

# From the cursor at (150,110) the flood fills columns 150..313 of the canvas.
run flood '{Enter}+f'
expect_ended flood script
expect_screen flood.png <<EOF
only 4 150 26 313 164
only 0 6 26 149 164
$frame_intact
only 0 315 25 319 165
EOF

# From the left edge of the canvas it fills the whole inside of the frame
# and stops there.
to_left_edge="{Enter}+$(printf '4%.0s' {1..28})mmmmmmmm4"
run flood_all "${to_left_edge}f"
expect_ended flood_all script
expect_screen flood_all.png <<EOF
only 4 6 26 313 164
$frame_intact
count 4 0 24 319 167 42812
only 0 0 25 4 165
only 0 315 25 319 165
only 0 0 24 319 24
only 0 0 166 319 167
EOF

# A dot at (151,110) right of the cursor: exactly one column is painted.
run one_column '{Enter}+mmmmm6  4+f'
expect_ended one_column script
expect_screen one_column.png <<EOF
only 5 150 26 150 164
px 151 110 4
only 0 151 26 151 109
only 0 151 111 151 164
only 0 152 26 313 164
only 0 6 26 149 164
EOF

# A wall on the start row from x = 160 to 200: the background goes on to the
# right above and below it, but the fill stops where the start row does.
run wall "{Enter}+66 $(printf '6%.0s' {1..8}) $(printf '4%.0s' {1..10})+f"
expect_ended wall script
expect_screen wall.png <<EOF
only 5 150 26 159 164
only 4 160 110 200 110
only 0 160 26 313 109
only 0 160 111 313 164
only 0 201 110 313 110
only 0 6 26 149 164
EOF

# Shade at speed 1: column x + k in colour 17 + k; the question at (4,11)
# and the answer on row 5 are blanked before the fill paints over them.
run shade '{Enter}h1{snap shade_asked.png}{Enter}'
expect_ended shade script
expect_screen shade_asked.png <<'EOF'
text 4 11 6 |Fill How Fast: 1-5|
text 5 1 6 |? 1|
EOF
expect_screen shade.png <<EOF
ramp 150 26 313 164 17 1
px 150 110 17
px 151 26 18
px 313 164 180
only 0 6 26 149 164
only 0 80 24 149 24
only 0 0 32 4 39
$frame_intact
EOF

# The speed typed, and the width of each colour's run of columns: the column
# count is compared unrounded with the speed, so a fractional speed gives runs
# of its whole part (the count passes 2.5 at 3, which starts the next run at
# 1); anything outside 1..5 gives 1.
while read -r name typed width; do
  run "$name" "{Enter}h$typed{Enter}"
  expect_ended "$name" script
  expect_screen "$name.png" <<EOF
ramp 150 26 313 164 17 $width
only 0 6 26 149 164
EOF
done <<'EOF'
speed_2 2 2
speed_5 5 5
speed_2_5 2.5 2
speed_1_5 1.5 1
speed_0 0 1
speed_6 6 1
speed_minus_3 -3 1
speed_5_5 5.5 1
EOF
expect_screen speed_2.png <<'EOF'
only 17 150 26 151 164
only 18 152 26 153 164
EOF
# 2.5: a new colour every second column, from the first.
expect_screen speed_2_5.png <<'EOF'
only 17 150 26 151 164
only 18 152 26 153 164
only 19 154 26 155 164
EOF
expect_screen speed_5.png <<'EOF'
only 17 150 26 154 164
only 18 155 26 159 164
EOF

# Floods where the text and the frame bound them, compared with the screen
# just before "f" flooded by the rule: below the frame, in the menu rows,
# from a cursor on the frame, inside a circle, right of a diagonal line.
while read -r name x y colour keys; do
  run "$name" "{Enter}$keys{snap $name.before.png}f"
  expect_ended "$name" script
  expect_screen "$name.png" <<EOF
flood $work/$name.before.png $x $y $colour
EOF
done <<EOF
below_frame 150 170 3 $(printf '2%.0s' {1..12})
menu_rows 150 20 3 $(printf '8%.0s' {1..18})
on_frame 150 25 3 $(printf '8%.0s' {1..17})
in_circle 145 110 4 +i20{Enter}4
right_of_line 140 105 5 ++ 6668 44444
EOF
expect_screen on_frame.png <<'EOF'
px 150 24 3
px 150 26 3
px 151 24 0
only 3 5 25 314 25
EOF
expect_screen in_circle.png <<'EOF'
px 169 110 4
px 171 110 0
px 144 110 0
EOF

# With the cursor off the screen nothing is background: nothing is painted
# and the program goes on.
run off_screen "{Enter}$(printf '8%.0s' {1..23})f6"
expect_ended off_screen script
expect_screen off_screen.png <<EOF
only 0 6 26 313 164
$frame_intact
EOF

finish
