#!/usr/bin/env bash
# "m" raises the cursor step by one and prints it at (2,26) in the drawing
# colour; from 9 it goes back to 1.
source "$(dirname "$0")/../../lib/test_lib.sh"

# presses of "m", the step printed, where "6" then takes the cursor.
while read -r presses step x; do
  keys=$(printf 'm%.0s' $(seq "$presses"))
  name=step_$presses
  run "$name" "{Enter}${keys}6"
  expect_ended "$name" script
  expect_screen "$name.png" <<EOF
text 2 26 3 | $step |
text 2 21 30 |M|
px $x 110 3
px 150 110 0
count 3 6 26 313 164 1
text 3 14 4 | $x |
EOF
done <<'EOF'
1 6 156
4 9 159
5 1 151
6 2 152
14 1 151
EOF

# Before any "m" the step shown is the 5 of the editor screen in colour 6.
run no_step '{Enter}6'
expect_screen no_step.png <<'EOF'
text 2 26 * | 5 |
text 2 27 6 |5|
EOF

finish
