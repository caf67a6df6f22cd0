#!/usr/bin/env bash
# The start-up: loading lines, the title frames, the tune, and the title
# image's failures reported before the graphics screen.
source "$(dirname "$0")/../../lib/test_lib.sh"

# The first title frame: image corner at x = 102, y = 50; texts in their
# first colours (title 26, ping 20, credit 50).
run first '{snap first-title.png}{Enter}{snap first-editor.png}q' --tones "$work/first.tones"
expect_ended first program
expect_console first ""
expect_screen first-title.png <<'CHECK'
px 101 50 0
px 102 50 1
px 103 50 2
px 104 50 3
px 102 51 4
px 104 51 6
px 105 50 0
text 2 17 26 |Pentra|
text 3 16 20 |Version 2|
text 19 10 50 |Made By Orvalt.|
text 20 11 20 |Please Press Enter|
CHECK
# The key that ended the title is dropped: no pass has run yet.
expect_screen first-editor.png <<'CHECK'
text 1 2 30 |F|
only 0 6 26 313 164
text 3 14 0 |        |
CHECK

# The tune: 13 notes of 42 ticks, each followed by a 6-tick gap, played on
# while the editor runs (about 75 frames of 8.3 ticks).
run tune '{Enter}{wait 120}q' --tones "$work/tune.tones"
expect_ended tune program
checks=$((checks + 1))
expected=""
for divisor in 1139 1015 904 854 760 677 603 677 1015 904 854 904 1139; do
  expected+="tone $divisor 42"$'\n'"rest 6"$'\n'
done
[[ $(cat "$work/tune.tones"; echo x) == "${expected}x" ]] || fail "tune: tone log $(cat "$work/tune.tones")"

# The title slides one pixel a frame to x = 113 and back to 100; the
# image's edge column stays behind where it came from.
run slide '{wait 11}{snap at113.png}{wait 13}{snap at100.png}{Enter}q'
expect_screen at113.png <<'CHECK'
px 113 50 1
px 114 50 2
px 115 50 3
px 116 50 0
px 102 50 1
CHECK
expect_screen at100.png <<'CHECK'
px 99 50 0
px 100 50 1
px 101 50 2
px 102 50 3
px 103 50 3
px 116 50 0
CHECK

# Failures of the title image end the program before the screen switch.
report='[0-9A-F]{4}:[0-9A-F]{4}'
expect_title_failure() {
  local name=$1 message=$2
  checks=$((checks + 1))
  local out
  out=$(tr -d '\r' <"$work/$name.out")
  grep -qE "^$message in module PENTRA2  at address $report\$" <<<"$out" ||
    fail "$name: no report of '$message': $out"
  [[ $(cat "$work/$name.status") == 0 ]] || fail "$name: exit status"
}

title_case() {
  local name=$1 message=$2 content=$3
  make_folder "$work/$name"
  if [[ $content == none ]]; then
    rm -rf "$work/$name/pxdat"
  elif [[ $content == missing ]]; then
    rm "$work/$name/pxdat/PENTRA2.DAT"
  else
    printf '%b' "$content" >"$work/$name/pxdat/PENTRA2.DAT"
  fi
  (cd "$work" && "$runner" --dir "$name" --keys '{Enter}q' --screen "$name.png" --redirected \
    >"$work/$name.out" 2>"$work/$name.err")
  echo $? >"$work/$name.status"
  expect_title_failure "$name" "$message"
}
title_case nofolder "Path not found" none
title_case nofile "File not found" missing
title_case short "Input past end of file" ' 4 \r\n 24 \r\n 2 \r\n 513 \r\n 1027 \r\n'
title_case negative "Subscript out of range" '-1 \r\n'
title_case huge "Overflow" ' 40000 \r\n'
title_case element "Overflow" ' 1 \r\n 24 \r\n 70000 \r\n'
title_case wide "Illegal function call" ' 3 \r\n 2560 \r\n 1 \r\n 0 \r\n 0 \r\n'

# The loading lines come first; the window never opened for a missing file.
checks=$((checks + 1))
head -c ${#startup_text} "$work/nofile.out" | cmp -s - <(printf '%s' "$startup_text") || fail "nofile: loading lines"
expect_screen nofile.png <<'CHECK'
only 0 0 0 319 199
CHECK

finish
