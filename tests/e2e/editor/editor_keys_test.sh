#!/usr/bin/env bash
# Keys with no command of their own only reprint the status and redraw the
# cursor: upper-case letters other than L, Q and X, "r" for the Rotate of the
# menu, the keypad with Num Lock off and other two-byte keys. "n" clears the
# screen and builds the editor screen again; "d" shows nothing.
source "$(dirname "$0")/../../lib/test_lib.sh"

run fresh '{Enter}'
run moved '{Enter}6'

for key in S F H C N E P M I D R r B Z '{Pad6}' '{Pad4}' '{Pad8}' '{Pad2}' '{Up}' '{Left}' \
  '{F3}' '{Home}' '{Ctrl+A}' '{Esc}' '{Backspace}' '{Tab}' '{Alt+130}' d; do
  name=unbound_$(printf '%s' "$key" | tr -c 'a-zA-Z0-9' '_')$([[ $key == [A-Z] ]] && echo _upper)
  run "$name" "{Enter}6$key"
  expect_ended "$name" script
  expect_console "$name" ""
  expect_same_screen "$name" moved
  checks=$((checks + 1))
  [[ -z $(ls -A "$work/$name/pxpic") ]] || fail "$name: a picture was written"
done

# The keypad with Num Lock off does not move the cursor: it stays at
# (150,110), shown in colour 3.
run pad '{Enter}{Pad6}{Pad2}'
expect_screen pad.png <<'EOF'
px 150 110 3
count 3 6 26 313 164 1
text 3 14 4 | 150 |
text 3 24 4 | 110 |
EOF

# "n" forgets the drawing and resets colour, step and cursor: the screen is
# the fresh editor screen, and the next key acts as on a fresh screen.
drawing='{Enter}++m 666 2i5{Enter}'
run new "${drawing}n"
expect_ended new script
expect_same_screen new fresh
run new_moved "${drawing}n6"
expect_same_screen new_moved moved
# "n" in the middle of a stretch: the line is gone and the state is Idle.
run new_stretching '{Enter} 66n6 6'
expect_screen new_stretching.png <<'EOF'
only 3 155 110 160 110
count 3 6 26 313 164 6
EOF

# The key that ends the title is not passed on to the editor.
for key in 6 q '{Left}' i; do
  name=title_key_$(printf '%s' "$key" | tr -c 'a-zA-Z0-9' '_')
  run "$name" "$key"
  expect_ended "$name" script
  expect_same_screen "$name" fresh
done

# A long session: every pass of the loop hands over to the next one without
# piling up, so many thousand keys end as a short run with the same effect.
run long "{Enter}$(printf '64%.0s' {1..50000})$(printf 'i3{Enter}%.0s' {1..3000})$(printf 'c5{Enter}%.0s' {1..3000})"
expect_ended long script
run short '{Enter}64i3{Enter}c5{Enter}'
expect_same_screen long short

finish
