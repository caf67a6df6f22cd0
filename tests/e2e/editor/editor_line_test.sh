#!/usr/bin/env bash
# The two-point line tool: space starts a rubber-band line at the cursor,
# movement keys erase the old band in colour 0 and draw the new one, a second
# space fixes it, and moving on leaves the committed line as it is.
source "$(dirname "$0")/../../lib/test_lib.sh"

# While stretching: only the band from the anchor to the cursor is drawn.
run stretching '{Enter}++ 666'
expect_screen stretching.png <<'EOF'
only 5 150 110 165 110
count 5 6 26 313 164 16
EOF
run diagonal '{Enter}++ 6662'
expect_screen diagonal.png <<'EOF'
# One pixel per column, both end points set. The row moves on once the exact
# line is a quarter pixel past it: at x = 151 the line is at y = 110.33, so
# the runs of three start one column after the anchor and the last is 163..165.
px 150 110 5
only 5 151 111 153 111
only 5 154 112 156 112
only 5 157 113 159 113
only 5 160 114 162 114
only 5 163 115 165 115
px 151 110 0
count 5 6 26 313 164 16
EOF

# Committed, then moved on: the line stays, the cursor shows below its end.
run committed '{Enter}++ 666 2'
expect_ended committed script
expect_screen committed.png <<'EOF'
only 5 150 110 165 110
px 165 115 5
px 166 110 0
count 5 6 26 313 164 17
text 3 14 4 | 165 |
text 3 24 4 | 115 |
EOF

# Space twice without moving commits a one-pixel line.
run one_pixel '{Enter}+  6'
expect_screen one_pixel.png <<'EOF'
px 150 110 4
px 155 110 4
count 4 6 26 313 164 2
EOF

# A vertical line in colour 4 from (160,100) to (160,120); then a band in
# colour 3 stretched from (150,110) across it to (170,110) and moved down to
# (170,115): the first band is erased to 0 also where it crossed the
# vertical line, and the vertical line keeps its other pixels.
run crossing '{Enter}+6688 2222 -4488 66662 6'
expect_ended crossing script
expect_screen crossing.png <<'EOF'
# The band (150,110)-(170,115): at x = 151 the exact line is at y = 110.25,
# a quarter pixel, so row 111 starts there; runs of four, the last 167..170.
px 150 110 3
only 3 151 111 154 111
only 3 155 112 158 112
only 3 159 113 162 113
only 3 163 114 166 114
only 3 167 115 170 115
px 175 115 3
count 3 6 26 313 164 22
px 160 110 0
only 0 151 110 170 110
px 160 113 3
only 4 160 100 160 109
only 4 160 111 160 112
only 4 160 114 160 120
count 4 6 26 313 164 19
EOF

# The colour prompt does not end a stretch: the band stays anchored at
# (150,110) and is drawn in the new colour once the cursor moves.
run across_prompt '{Enter} 66c5{Enter}6 2'
expect_ended across_prompt script
expect_screen across_prompt.png <<'EOF'
only 5 150 110 165 110
px 165 115 5
count 5 6 26 313 164 17
count 3 6 26 313 164 0
EOF

# The circle tool does not end a stretch either: after the circle the next
# move still stretches the band from (150,110).
run across_circle '{Enter} 66i3{Enter}6 '
expect_ended across_circle script
expect_screen across_circle.png <<'EOF'
only 3 150 110 165 110
outline 160 110 3 3
EOF

finish
