#!/usr/bin/env bash
# "e" sets the pixel under the cursor to 0 (the cursor still shows it in the
# drawing colour until it moves on); "p" takes the colour under the cursor
# unless it is 0 or 16, and stops the program once the cursor is off the
# screen.
source "$(dirname "$0")/../../lib/test_lib.sh"

# A line in colour 4 from (150,110) to (155,110), the cursor back on its start.
line='{Enter}+ 6 4'
run erased "${line}e"
expect_ended erased script
expect_screen erased.png <<'EOF'
only 4 150 110 155 110
count 4 6 26 313 164 6
EOF
run erased_moved "${line}e6"
expect_screen erased_moved.png <<'EOF'
px 150 110 0
only 4 151 110 155 110
count 4 6 26 313 164 5
EOF
# Without "e" the line is intact after the same move.
run not_erased "${line}6"
expect_screen not_erased.png <<'EOF'
only 4 150 110 155 110
count 4 6 26 313 164 6
EOF

# "p" on colour 0: the drawing colour stays 4.
run pick_black '{Enter}+p6'
expect_screen pick_black.png <<'EOF'
text 2 16 4 | 4 |
px 155 110 4
EOF

# "p" on colour 16 (a flood in 16), with the drawing colour at 17: stays 17.
run pick_16 '{Enter}c16{Enter}f+p6p6'
expect_ended pick_16 script
expect_screen pick_16.png <<'EOF'
text 2 16 17 | 17 |
px 160 110 17
count 17 6 26 313 164 1
count 16 150 26 313 164 22795
only 0 6 26 149 164
EOF

# "p" on a shade: colour 17 under the cursor after the fill, then 22 five
# pixels to the right.
run pick_shade '{Enter}h1{Enter}p6p6'
expect_ended pick_shade script
expect_screen pick_shade.png <<'EOF'
text 2 16 22 | 22 |
px 160 110 22
ramp 150 26 313 109 17 1
ramp 150 111 313 164 17 1
ramp 150 110 159 110 17 1
ramp 161 110 313 110 28 1
only 0 6 26 149 164
EOF

# A colour above 250 can be picked: a shade from the left edge of the canvas
# reaches 252 at x = 241; "+" then changes nothing.
to_left_edge="{Enter}$(printf '4%.0s' {1..28})mmmmmmmm4"
to_x241="m$(printf '6%.0s' {1..47})"
run pick_252 "${to_left_edge}h1{Enter}${to_x241}p+6"
expect_ended pick_252 script
expect_screen pick_252.png <<'EOF'
text 2 16 252 | 252 |
px 246 110 252
px 241 110 252
ramp 6 26 313 109 17 1
ramp 6 111 313 164 17 1
ramp 6 110 245 110 17 1
ramp 247 110 313 110 258 1
EOF

# Off the screen readPixel gives -1, "p" takes it, and setting the text
# colour to -1 stops the program with "Illegal function call".
off_screen="{Enter}$(printf '8%.0s' {1..23})"
run pick_off "${off_screen}p6"
expect_ended pick_off program
read_console pick_off
checks=$((checks + 1))
[[ $console =~ ^$'\r\n''Illegal function call in module PENTRA2  at address '[0-9A-F]{4}:[0-9A-F]{4}$'\r\n'$ ]] ||
  fail "pick_off: console output |$console|"
# Quit is reached the same way without the report: the control for pick_off.
run quit_off "${off_screen}q"
expect_ended quit_off program
expect_console quit_off ""

finish
