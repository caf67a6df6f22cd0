#!/usr/bin/env bash
# The ways out of the editor: "q", "Q", "x" and "X" end the program at once;
# Ctrl+C or Ctrl+Break during a question ends it with "*Break*"; in the
# command loop the two do nothing.
source "$(dirname "$0")/../../lib/test_lib.sh"

run moved '{Enter}6'

# Quit: status 0, nothing on the console, nothing written, the keys after it
# never read, the screen as it was.
for key in q Q x X; do
  name=quit_$key$([[ $key == [A-Z] ]] && echo _upper)
  run "$name" "{Enter}6${key}6"
  expect_ended "$name" program
  expect_console "$name" ""
  expect_same_screen "$name" moved
  checks=$((checks + 1))
  [[ -z $(ls -A "$work/$name/pxpic") && $(ls -A "$work/$name") == $'pxdat\npxpic' ]] ||
    fail "$name: files written: $(cd "$work/$name" && find . -type f)"
done
# Quit while a line is being stretched saves nothing either.
run quit_stretching '{Enter} 66q'
expect_ended quit_stretching program
expect_console quit_stretching ""
checks=$((checks + 1))
[[ -z $(ls -A "$work/quit_stretching/pxpic") ]] || fail "quit_stretching: a picture was written"

# Ctrl+C during each question: "*Break*" right after what was typed, with no
# line end before or after it, then the end. The screen keeps the typed line
# without the entry cursor.
while read -r name keys row col text; do
  run "$name" "{Enter}${keys}6"
  expect_ended "$name" program
  expect_console "$name" "*Break*"
  expect_screen "$name.png" <<EOF
text $row $col 6 |$text |
EOF
done <<'EOF'
break_radius i12{Ctrl+C} 5 1 ? 12
break_colour c7{Ctrl+C} 5 1 ? 7
break_speed h3{Ctrl+C} 5 1 ? 3
break_empty i{Ctrl+C} 5 1 ?
break_moved_left i123{Left}{Left}{Ctrl+C} 5 1 ? 123
break_key i12{Ctrl+Break} 5 1 ? 12
break_after_redo iabc{Enter}4{Ctrl+C} 8 1 ? 4
EOF

# In the command loop Ctrl+C is a key with no command and Ctrl+Break is
# thrown away: the program goes on.
for key in '{Ctrl+C}' '{Ctrl+Break}'; do
  name=loop_$(printf '%s' "$key" | tr -c 'a-zA-Z' '_')
  run "$name" "{Enter}${key}6"
  expect_ended "$name" script
  expect_console "$name" ""
  expect_same_screen "$name" moved
done

# On a terminal the console output is also drawn on the graphics screen at
# the text cursor: "*Break*" right after the typed line, then the key prompt
# on the next row; the key that ends the wait is read from the script. (The
# terminal comes from script(1), when it is there.)
if command -v script >/dev/null; then
  make_folder "$work/terminal"
  command=$(printf '%q ' "$runner" --dir terminal --keys '{Enter}i12{Ctrl+C}x' --screen terminal.png)
  (cd "$work" && script -qec "$command" /dev/null </dev/null >"$work/terminal.out" 2>&1)
  checks=$((checks + 1))
  grep -q 'pentra2-headless: program ended' "$work/terminal.out" || fail "terminal: $(cat "$work/terminal.out")"
  expect_screen terminal.png <<'EOF'
text 5 1 6 |? 12|
text 5 5 * |*Break* |
text 6 1 * |Hit any key to return to system |
EOF
else
  echo "script(1) is missing: the terminal case is not run"
fi

finish
