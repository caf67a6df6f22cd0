#!/usr/bin/env bash
# Undo, redo and going on after a stop in the window program under Xvfb,
# each screen compared with pentra2-headless's for the keys that are in
# effect (pixels and palette: the PNGs byte for byte):
# - right after the title, with nothing to undo or redo, the title says so;
# - draw, circle, colour, Save, draw more; three undos give the screen
#   without the last three commands, two redos the one without the last; the
#   undone Save leaves its file as it was;
# - save X, load it, save X again, undo the second Save: the replayed Load
#   read the first X (the screen shows it), the folder keeps the second;
# - save Y, undo the Save, load Y (the file stayed), draw, undo: the
#   replayed Load read Y too;
# - a fatal Load with standard output no terminal: the report and the key
#   prompt in the window, then the host's message; Enter goes on from just
#   before the Load (so do F9 and Ctrl+Z), F10 then redoes nothing, and the
#   drawing goes on;
# - the host's message covers the report's screen in the window, not in F12's;
# - Ctrl+Z and Ctrl+Y at a command are an undo and a redo; at a question
#   Ctrl+Z is the program's key;
# - a drawing lost to a q keeps its journal through a later session of more
#   undos than journals are kept: that session's runs count as one.
# Started with $1 = pentra2-headless (pentra2 is beside it), $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"
source "$helpers/window_lib.sh"

keys() { timeout 10 xdotool type --delay 40 -- "$1" || give_up "xdotool cannot type"; }
press() { timeout 5 xdotool key "$@" || give_up "xdotool cannot send keys"; }

# await_title TEXT: the window's title says "Pentra 2 - TEXT" within 10 s
# (a message stays 2 s).
await_title() {
  local i
  for ((i = 0; i < 200; i++)); do
    [[ $(title) == "Pentra 2 - $1" ]] && return 0
    sleep 0.05
  done
  return 1
}

# undo_to TEXT KEY: KEY (F9, F10, ctrl+z...), then the title names what it did.
undo_to() {
  press "$2"
  await_title "$1" || fail "after $2 the title is '$(title)', not 'Pentra 2 - $1'"
}

# shows REF: a screenshot of the window is the headless screen REF byte for
# byte, within 10 s.
shows() {
  local deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    shoot || return 1
    cmp -s "$shot" "$1" && return 0
    sleep 0.1
  done
  echo "same $1 0 0 319 199" | screen check "$shot" 2>&1 | head -n 1
  return 1
}

# screen_says PNG TEXT: a text row of PNG holds TEXT.
screen_says() {
  local row
  for row in {1..25}; do
    [[ $(screen text "$1" "$font" "$row" 2>/dev/null) == *"$2"* ]] && return 0
  done
  return 1
}

# message_alone: the window shows nothing in its top fifth (above the host's
# message, where the report and its prompt are on the screen) and the
# message's white in its middle, within 5 s.
message_alone() {
  local result
  for _ in {1..50}; do
    "$window_capture" "$window" "$work/message.ppm" || return 1
    result=$(python3 - "$work/message.ppm" "$helpers" <<'EOF_ALONE'
import sys
sys.path.insert(0, sys.argv[2])
from window_pixels import read_ppm
width, height, rgb = read_ppm(sys.argv[1])
def lit(top, bottom):
    return sum(1 for i in range(top * width * 3, bottom * width * 3, 3) if max(rgb[i:i + 3]) > 0)
above, middle = lit(0, height // 5), lit(height * 2 // 5, height * 3 // 5)
print(f"{above} lit pixels above the message, {middle} in the middle")
sys.exit(above != 0 or middle == 0)
EOF_ALONE
)
    (($? == 0)) && return 0
    sleep 0.1
  done
  echo "$result"
  return 1
}

# draw_in NAME: pentra2 started in the drawing folder NAME, past the title,
# a point, a circle and a colour drawn ($drawn).
draw_in() {
  start_program "$1"
  find_window || give_up "no window titled Pentra 2 within 10 s"
  press Return
  keys '6 6i9'
  press Return
  keys 'c40'
  press Return
}

start_xvfb
export SDL_AUDIODRIVER=dummy

title_key='{Enter}'

# 0. Right after the title there is nothing to undo or redo: F9, F10,
# Ctrl+Z and Ctrl+Y say so in the title, and the program sees none of them.
reference first "$title_key"
start_program nothing
find_window || give_up "no window titled Pentra 2 within 10 s"
press Return
while read -r key message; do
  undo_to "$message" "$key"
done <<'EOF_NOTHING'
F9 Nothing to undo
F10 Nothing to redo
ctrl+z Nothing to undo
ctrl+y Nothing to redo
EOF_NOTHING
check "the keys with nothing to do reached the program: $(shows "$work/first.png")" shows "$work/first.png"
keys '6'
undo_to "Undone: move" F9
press q
wait_for_end || give_up "q: pentra2 still running after 10 s"

# 1. Three undos, two redos, a Save undone.
drawn='6 6i9{Enter}c40{Enter}'
saved='sTESTER{Enter}{Enter}'
reference minus3 "$title_key$drawn"
reference minus1 "$title_key${drawn}${saved}4"
draw_in undo
keys 'sTESTER'
press Return
press Return
keys '4 '
sleep 0.5
saved_file=$work/undo/pxpic/TESTER.PIC
[[ -f $saved_file ]] || give_up "Save wrote no TESTER.PIC"
cp "$saved_file" "$work/tester.pic"
undo_to "Undone: line" F9
undo_to "Undone: move" F9
undo_to "Undone: Save TESTER (its file stays)" F9
check "three undos: $(shows "$work/minus3.png")" shows "$work/minus3.png"
check "the undone Save changed TESTER.PIC" cmp -s "$saved_file" "$work/tester.pic"
undo_to "Redone: Save TESTER" F10
undo_to "Redone: move" F10
check "two redos: $(shows "$work/minus1.png")" shows "$work/minus1.png"
check "the redone Save changed TESTER.PIC" cmp -s "$saved_file" "$work/tester.pic"
journals=("$work"/undo/PENTRA2.JNL/*.keys)
check "one journal a run: ${#journals[@]}" test "${#journals[@]}" = 6
# The journal of the run now is a key script of all it took: the run
# without the last command, replayed by pentra2-headless.
newest=$(ls -t "$work"/undo/PENTRA2.JNL/*.keys | head -n 1)
make_shipped_folder replayed
"$runner" --dir "$work/replayed" --keys-file "$newest" --screen "$work/replayed.png" --redirected >/dev/null 2>&1
check "the last journal does not replay to the screen after the redos" cmp -s "$work/replayed.png" "$work/minus1.png"
press q
wait_for_end || give_up "q: pentra2 still running after 10 s"
check "the record of the run: $(cat "$newest.run")" grep -q '^continues 20.*\.keys [0-9]' "$newest.run"
check "the record of the run: $(cat "$newest.run")" grep -qx 'stop quit' "$newest.run"

# 2. Save X, load X, save X again; the second Save undone.
first='6666 sX{Enter}{Enter}2222 '
loaded='lX{Enter}'
reference before_second "$title_key$first${loaded}8888 "
reference both_saves "$title_key${first}${loaded}8888 sX{Enter}{Enter}"
start_program reload
find_window || give_up "no window titled Pentra 2 within 10 s"
press Return
keys '6666 sX'
press Return
press Return
keys '2222 lX'
press Return
sleep 0.5
keys '8888 sX'
press Return
press Return
sleep 0.5
check "the second Save: another X.PIC" cmp -s "$work/reload/pxpic/X.PIC" "$work/both_saves/pxpic/X.PIC"
check "the X.PIC of the first Save is the second's" test -n "$(cmp "$work/reload/pxpic/X.PIC" "$work/before_second/pxpic/X.PIC")"
undo_to "Undone: Save X (its file stays)" F9
undo_to "Undone: line" ctrl+z
undo_to "Redone: line" ctrl+y
check "undone to before the second Save: $(shows "$work/before_second.png")" shows "$work/before_second.png"
check "the undo changed X.PIC" cmp -s "$work/reload/pxpic/X.PIC" "$work/both_saves/pxpic/X.PIC"
check "kept: not the X before the first Save" grep -qx 'pxpic/X.PIC' "$(ls -d "$work"/reload/PENTRA2.JNL/*.before | head -n 1)/.absent"
press q
wait_for_end || give_up "q: pentra2 still running after 10 s"

# 2b. An undone Save leaves its file, and a Load after the undo reads it; a
# later undo replays that Load reading it too.
start_program kept
find_window || give_up "no window titled Pentra 2 within 10 s"
press Return
keys '6666 sY'
press Return
press Return
sleep 0.5
undo_to "Undone: Save Y (its file stays)" F9
keys '2222 lY'
press Return
sleep 0.5
keys 8
undo_to "Undone: move" F9
make_shipped_folder kept_ref
cp "$work/kept/pxpic/Y.PIC" "$work/kept_ref/pxpic/"
(cd "$work" && "$runner" --dir kept_ref --keys '{Enter}6666 2222 lY{Enter}' --screen kept_ref.png --redirected \
  >/dev/null 2>&1) || give_up "pentra2-headless failed"
check "the replayed Load of the undone Save's file: $(shows "$work/kept_ref.png")" shows "$work/kept_ref.png"
press q
wait_for_end || give_up "q: pentra2 still running after 10 s"

# 3. A fatal Load, standard output no terminal; go on; draw on.
reference before_load "$title_key$drawn"
reference drawn_on "$title_key${drawn}8888 "
reference asked "$title_key${drawn}8888 c{Ctrl+Z}5{Enter}"
draw_in fatal
keys 'lnosuch'
press Return
sleep 1
shoot || give_up "F12 at the key prompt wrote nothing"
check "the report is not in the window" screen_says "$shot" "File not found"
check "the key prompt is not in the window" screen_says "$shot" "Hit any key to return to system"
answer_report || give_up "no message from the host after the report"
shoot || give_up "F12 at the host's message wrote nothing"
check "the host's message is not in the window" screen_says "$shot" "The program stopped:"
check "the host's message names no way on" screen_says "$shot" "Enter: go on from before Load"
# The window shows the box on black: the report's screen around it, whose
# key prompt was answered, is covered there; F12 still writes the frame.
check "F12 at the host's message: not the frame with the report around the box" \
  screen_says "$shot" "Hit any key to return to system"
check "the window shows more than the host's message: $(message_alone)" message_alone
check "the report is not on standard output: $(cat "$work/fatal.out")" grep -q "File not found in module" "$work/fatal.out"
press Return
await_title "Gone on from before Load nosuch" || fail "go on: the title is '$(title)'"
check "go on: $(shows "$work/before_load.png")" shows "$work/before_load.png"
# The Load that stopped the run is not kept for redo: F10 gives nothing back.
press F10
sleep 1
check "F10 after going on redoes nothing: the title is '$(title)'" test "$(title)" != "Pentra 2 - Redone: Load nosuch"
check "F10 after going on: $(shows "$work/before_load.png")" shows "$work/before_load.png"
# At the host's message the undo keys go on as Enter does.
for key in F9 ctrl+z; do
  keys 'lnosuch'
  press Return
  answer_report || give_up "$key: no message from the host after the report"
  press "$key"
  await_title "Gone on from before Load nosuch" || fail "$key at the host's message: the title is '$(title)'"
  check "$key at the host's message: $(shows "$work/before_load.png")" shows "$work/before_load.png"
done
keys '8888 '
check "drawing on: $(shows "$work/drawn_on.png")" shows "$work/drawn_on.png"
# At a question Ctrl+Z is the program's key: a character of the answer,
# which is then no number, so the question is asked again.
keys c
sleep 0.3
press ctrl+z
keys 5
press Return
check "Ctrl+Z at the colour question: $(shows "$work/asked.png")" shows "$work/asked.png"
keys 5
press Return
press q
wait_for_end || give_up "q: pentra2 still running after 10 s"
check "exit status $status" test "$status" = 0

# 4. A drawing lost to a q, then a session of 25 moves and 21 undos in the
# same folder: the lost drawing's journal is still there, and so is every
# run of the session.
journal_names() { ls "$work/sessions/PENTRA2.JNL" | grep '\.keys$'; }
start_program sessions
find_window || give_up "no window titled Pentra 2 within 10 s"
press Return
keys '6666 '
press q
wait_for_end || give_up "q: pentra2 still running after 10 s"
lost=$(journal_names)
[[ $lost == *.keys && $lost != *$'\n'* ]] || give_up "not one journal after the first session: $lost"
start_program sessions
find_window || give_up "no window titled Pentra 2 within 10 s"
press Return
keys '6666666666666666666666666'
sleep 0.5
for ((undo = 1; undo <= 21; undo++)); do
  before=$(journal_names)
  press F9
  wait_until 10 eval '[[ $(journal_names) != "$before" ]]' || give_up "undo $undo made no journal"
  sleep 0.3
done
press q
wait_for_end || give_up "q: pentra2 still running after 10 s"
check "the lost drawing's journal is gone after 21 undos" test -f "$work/sessions/PENTRA2.JNL/$lost"
check "the journals kept: $(journal_names | wc -l), not 23" test "$(journal_names | wc -l)" = 23

finish
