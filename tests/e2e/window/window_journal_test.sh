#!/usr/bin/env bash
# The key journal of the window program under Xvfb: a session with a Save, a
# Load and a fatal Load of a missing name, replayed by pentra2-headless, gives
# the same picture file, the same console and the same screens (F12 shots);
# --until-stop gives the screen before the fatal Load; a journal cut inside
# an item replays what it holds; the Load listing is the same byte for byte
# with and without journals; a read-only folder gets none and runs as before.
# Started with $1 = pentra2-headless (pentra2 is beside it), $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"
source "$helpers/window_lib.sh"
headless=$runner
pic=$(dirname "$headless")/pentra2-pic

# start_in FOLDER COMMAND...: COMMAND (pentra2, or a shell that ends with
# it) run in FOLDER, its output in FOLDER.out and FOLDER.err; sets window.
start_in() {
  local folder=$1
  shift
  (cd "$folder" && exec "$@" </dev/null >"$folder.out" 2>"$folder.err") &
  program_pid=$!
  find_window || give_up "no window titled Pentra 2 within 10 s: $(cat "$folder.err")"
}

keys() { timeout 10 xdotool type --delay 40 -- "$1" || give_up "xdotool cannot type"; }
press() { timeout 5 xdotool key "$@" || give_up "xdotool cannot send keys"; }

# shoot_into FOLDER: F12 once the keys sent are worked through; sets shot to
# the screenshot's path in FOLDER, named by the window title when it is written.
shot_names=" "
shoot_into() {
  sleep 0.5
  press F12
  local name
  for _ in {1..50}; do
    name=$(title)
    name=${name#"Pentra 2 - saved "}
    if [[ $name == pentra2-*.png && $shot_names != *" $name "* ]]; then
      shot_names+="$name "
      shot=$1/$name
      return 0
    fi
    sleep 0.1
  done
  give_up "F12 wrote no screenshot"
}

replay() {
  "$headless" "$@" --redirected >"$work/replay.out" 2>"$work/replay.err"
}

start_xvfb
export SDL_AUDIODRIVER=dummy

# The session: draw, save as ABC, draw, load ABC, draw, then a Load of a
# name that is not there ends it.
session=$work/session
make_shipped_folder session
cp -r "$session" "$work/start"  # the folder as the session found it
start_in "$session" "$program"
press Return
keys '6666 2222 i8'
press Return
keys '++++8888 4444 '
keys 'sabc'
press Return
keys '2'
press Return
shoot_into "$session"
saved_shot=$shot
journal=$(ls "$session"/PENTRA2.JNL/*.keys 2>/dev/null)
[[ -n $journal ]] || give_up "no journal in PENTRA2.JNL"
saved_lines=$(wc -l <"$journal")
keys '---6666 8888 labc'
press Return
keys 'm66 22 i4'
press Return
shoot_into "$session"
last_shot=$shot
keys 'lnosuch'
press Return
close_after_report || give_up "the fatal Load: no message from the host after the report"
wait_for_end || give_up "the fatal Load: pentra2 still running after 10 s"
check "exit status $status" test "$status" = 0
check "the report: $(cat "$session.out")" grep -q 'File not found in module' "$session.out"

# After the fatal stop: the journal and the command that gets the drawing back.
check "no journal named on standard error: $(cat "$session.err")" grep -qF "$journal" "$session.err"
rescue=$(grep -A1 'to get the drawing back' "$session.err" | tail -1)
check "no rescue command: $(cat "$session.err")" grep -q -- '--until-stop' <<<"$rescue"
(cd /tmp && eval "$rescue" >/dev/null 2>&1)
rescued=$(ls "$session"/*-rescued.png 2>/dev/null)
check "the rescue command gave no PNG" test -n "$rescued"
check "the rescued PNG is not the screen before the fatal Load" cmp -s "$rescued" "$last_shot"
check "the rescue changed the picture folder" test "$(ls "$session/pxpic")" = "ABC.PIC"

# The whole journal replayed in the folder as the session found it.
cp -r "$work/start" "$work/full"
replay --dir "$work/full" --keys-file "$journal" --screen "$work/full.png"
check "replay: $(cat "$work/replay.err")" grep -q 'program ended' "$work/replay.err"
check "replay: another ABC.PIC" cmp -s "$work/full/pxpic/ABC.PIC" "$session/pxpic/ABC.PIC"
# The window is the console: its key prompt after the report went to
# standard output too, which the headless replay has none of.
check "replay: another console" cmp -s <(cat "$work/replay.out"; printf '\r\nHit any key to return to system\r\n') \
  "$session.out"
check "replay: the folder changed" test -z "$(diff -r "$work/full" "$session" 2>&1 | grep -v 'PENTRA2.JNL\|pentra2-.*png\|rescued.png')"

# --until-stop: the screen before the command that ended the program.
replay --copy-dir "$work/start" --keys-file "$journal" --until-stop --screen "$work/until.png"
check "--until-stop: not the screen before the fatal Load" cmp -s "$work/until.png" "$last_shot"
check "--copy-dir changed its folder" test -z "$(ls "$work/start/pxpic")"

# Cut in the middle of the line after the Save: the keys before it replay.
cut_line=$(sed -n "$((saved_lines + 1))p" "$journal")
check "the line after the Save has no wait: $cut_line" grep -q '^{wait' <<<"$cut_line"
{ head -n "$saved_lines" "$journal"; printf '%s' "${cut_line:0:4}"; } >"$work/cut.keys"
replay --copy-dir "$work/start" --keys-file "$work/cut.keys" --screen "$work/cut.png"
check "cut journal: $(cat "$work/replay.err")" grep -q 'cut inside' "$work/replay.err"
check "cut journal: $(tail -1 "$work/replay.err")" grep -q 'script ended' "$work/replay.err"
check "cut journal: not the screen after the Save" cmp -s "$work/cut.png" "$saved_shot"

# The timelapse: its first frame is the editor after the title, its last the
# drawing before the fatal Load, each pixel 5 x 6.
frames=(python3 "$helpers/apng_frames.py" "$work/timelapse.png")
"$pic" timelapse "$journal" "$work/timelapse.png" --aspect 2>"$work/timelapse.err"
check "timelapse: $(cat "$work/timelapse.err")" test -s "$work/timelapse.png"
head -n 1 "$journal" >"$work/title.keys"
replay --copy-dir "$work/start" --keys-file "$work/title.keys" --screen "$work/editor.png"
check "timelapse: $("${frames[@]}" same 1 "$work/editor.png" 5 6 2>&1)" "${frames[@]}" same 1 "$work/editor.png" 5 6
check "timelapse: $("${frames[@]}" same -1 "$work/until.png" 5 6 2>&1)" "${frames[@]}" same -1 "$work/until.png" 5 6
check "timelapse: the session folder changed" test "$(ls "$session/pxpic")" = "ABC.PIC"

# The Load listing with and without journals, in a file system of its own so
# that the free space it shows moves only with what the program does.
listing_shot() {
  local folder=$work/$1
  mkdir -p "$folder"
  shift
  export OUTSIDE=$work/$(basename "$folder")-files
  mkdir -p "$OUTSIDE"
  start_in "$folder" unshare -m sh -c '
    folder=$0 source=$1 picture=$2 program=$3
    shift 3
    mount -t tmpfs -o size=16m tmpfs "$folder" && cd "$folder" && mkdir pxpic && cp -r "$source/pxdat" . &&
      cp "$picture" pxpic/ && env "$@" "$program"
    status=$?
    cp pentra2-*.png PENTRA2.JNL/*.keys "$OUTSIDE" 2>/dev/null
    exit $status' "$folder" "$source_dir" "$session/pxpic/ABC.PIC" "$program" "$@"
  press Return
  keys '6666 l'
  shoot_into "$OUTSIDE"
  listed=$shot
  keys 'nosuch'
  press Return
  close_after_report || give_up "listing: no message from the host after the report"
  wait_for_end || give_up "listing: pentra2 still running after 10 s"
}
if unshare -m true 2>/dev/null; then
  listing_shot with PENTRA2_JOURNAL=on
  with=$listed
  check "listing: no journal written" test -n "$(ls "$work/with-files"/*.keys 2>/dev/null)"
  listing_shot without PENTRA2_JOURNAL=off
  check "PENTRA2_JOURNAL=off: a journal was written" test -z "$(ls "$work/without-files"/*.keys 2>/dev/null)"
  check "the Load listing differs with journals" cmp -s "$with" "$listed"
  check "the listing shot is not 640x480" test "$(screen size "$listed")" = "640 480"

  # A read-only folder: no journal, the program as before.
  readonly=$work/readonly
  make_shipped_folder readonly
  start_in "$readonly" unshare -m sh -c 'mount --bind "$0" "$0" && mount -o remount,ro,bind "$0" &&
    exec "$1"' "$readonly" "$program"
  press Return
  press q
  wait_for_end || give_up "read-only: pentra2 still running after 10 s"
  check "read-only: exit status $status" test "$status" = 0
  check "read-only: a journal folder" test ! -e "$readonly/PENTRA2.JNL"
  check "read-only: console $(cat "$readonly.out")" test "$(cat "$readonly.out")" = "${startup_text%$'\n'}"
  check "read-only: standard error $(cat "$readonly.err")" test -z "$(grep -v '^CRITICAL: ' "$readonly.err")"
else
  echo "$(basename "$0"): no private mounts here (unshare -m): the listing and read-only checks are left out" >&2
fi

finish
