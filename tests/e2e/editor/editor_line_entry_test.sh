#!/usr/bin/env bash
# Line editing in the radius question, seen from outside: the radius the
# edited line gives, what the line shows while it is edited, and the beeps
# (the console bell, byte 7 on standard output).
source "$(dirname "$0")/../../lib/test_lib.sh"

bell=$'\a'

# keys typed after "i", the radius drawn, the beeps heard.
while read -r name keys radius beeps; do
  run "$name" "{Enter}i$keys{Enter}"
  expect_ended "$name" script
  beeped=""
  for ((i = 0; i < beeps; i++)); do beeped+=$bell; done
  expect_console "$name" "$beeped"
  expect_screen "$name.png" <<EOF
circle 150 110 $radius 3 6 26 313 164
EOF
done <<'EOF'
overwrite 12{Left}3 13 0
insert 2{Left}{Ins}1 12 0
insert_off_again 12{Left}{Ins}{Ins}5 15 0
insert_middle 13{Left}{Ins}2 123 0
backspace 123{Backspace} 12 0
backspace_middle 123{Left}{Backspace} 13 0
backspace_at_start 12{Home}{Backspace} 12 0
del_first 123{Home}{Del} 23 0
del_at_end 12{Del} 12 0
home_end 1{Home}{End}5 15 0
home_overwrite 19{Home}2 29 0
esc 99{Esc}7 7 0
esc_then_insert 99{Ins}{Esc}5{Left}1 15 0
right_to_blank 1{Right}2 12 0
right_over 12{Home}{Right}5 15 0
tab 1{Tab}6 16 0
up_beeps {Up}14 14 1
other_keys_beep 1{Down}{PgUp}{PgDn}4 14 3
function_keys {F3}1{F10}{F12}3 13 0
ctrl_t 1{Ctrl+T}3 13 0
EOF

# What the line shows while it is edited: the entry cursor is the cell at
# the line cursor in the text colour by exclusive or (a blank cell turns
# into a block of colour 6, the lower half only in insert mode); every
# change is shown at once, blanks erase what is left over at the end.
while read -r name keys cursor_col insert shown; do
  run "$name" "{Enter}i$keys{snap $name.now.png}{Enter}"
  x=$((8 * (cursor_col - 1)))
  if [[ $insert == yes ]]; then top=0 bottom=6; else top=6 bottom=6; fi
  expect_screen "$name.now.png" <<EOF
text 5 1 6 |$shown|
only $top $x 32 $((x + 7)) 35
only $bottom $x 36 $((x + 7)) 39
only 0 $((x + 8)) 32 $((x + 31)) 39
EOF
done <<'EOF'
shown_typed 12 5 no ? 12
shown_insert {Ins} 3 yes ?
shown_insert_end 7{Ins} 4 yes ? 7
shown_backspace 1234{Left}{Left}{Backspace}{End} 6 no ? 134
shown_del 1234{Home}{Del}{End} 6 no ? 234
shown_esc 1234{Esc} 3 no ?
shown_tab 1{Tab} 11 no ? 1
shown_right 1{Right}{Right} 6 no ? 1
shown_insert_middle 1234{Home}{Right}{Ins}9{End} 8 yes ? 19234
EOF

# The longest line is 255 characters: from row 5 column 3 it wraps down to
# row 11 column 17. A 256th character beeps and changes nothing, in
# overwrite mode at the end and in insert mode anywhere.
zeros=$(printf '0%.0s' {1..254})
for tail in '5' '{Home}{Ins}7' '{Left}{Ins}7'; do
  name=full_$(printf '%s' "$tail" | tr -c 'a-zA-Z0-9' '_')
  run "$name" "{Enter}i${zeros}9$tail{Enter}"
  expect_ended "$name" script
  expect_console "$name" "$bell"
  expect_screen "$name.png" <<'EOF'
text 6 2 6 |00000000000000000000000000000000000000|
text 10 2 6 |00000000000000000000000000000000000000|
text 11 2 6 |0000000000000009 |
only 0 144 88 313 95
circle 150 110 9 3 6 96 313 164
EOF
done

finish
