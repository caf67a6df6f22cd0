#!/usr/bin/env bash
# F1 and F2 (alone or with Shift, Ctrl or Alt) are the window's help keys and
# never reach the program: a script with them gives the same screens and the
# same console as the script without them, on the title (which counts the
# frames a key takes), in the editor and in a question.
# $1 = the pentra2-headless program, $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"

while IFS='|' read -r name with without; do
  run "${name}_with" "$with"
  run "${name}_without" "$without"
  expect_same_screen "${name}_with" "${name}_without"
  checks=$((checks + 1))
  cmp -s "$work/${name}_with.out" "$work/${name}_without.out" && cmp -s "$work/${name}_with.err" "$work/${name}_without.err" ||
    fail "$name: the console differs: $(diff "$work/${name}_with.out" "$work/${name}_without.out" | head -n 3)"
done <<'EOF_CASES'
title|{F1}{F2}{F1}|
title_wait|{wait 3}{F2}{wait 2}|{wait 5}
editor|{F1}{Enter}{F2}6{F1}6|{Enter}66
chords|{Enter}{Scan 84}{Scan 95}{Scan 104}{Scan 85}6|{Enter}6
question|{Enter}c{F1}1{F2}2{Scan 94}{Enter}|{Enter}c12{Enter}
name|{Enter}s{F2}ab{F1}{Enter}{Esc}|{Enter}sab{Enter}{Esc}
EOF_CASES

finish
