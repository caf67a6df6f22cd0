#!/usr/bin/env bash
# What pentra2-pic timelapse reads and writes: a journal that is no regular
# file is refused; its output is never its input (a link to it included,
# --force or not); the output is written through a temporary file (a full
# disk leaves no half PNG); a long journal and a long animation are made in
# the same memory; the journal's {snap} writes nothing; the session folder's
# FIFOs are left out of its copy; the line at the end tells the animation.
# $1 = the pentra2-headless program (pentra2-pic is built beside it), $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"
pic=$(dirname "$runner")/pentra2-pic

# timelapse NAME ARGS...: pentra2-pic timelapse ARGS in $work (at most 60 s:
# one that blocks fails), keeping out/err/status and the peak memory in NAME.kb.
timelapse() {
  local name=$1
  shift
  (cd "$work" && cap_memory && timeout 60 /usr/bin/time -f '%M' -o "$work/$name.kb" \
    "$pic" timelapse "$@" >"$work/$name.out" 2>"$work/$name.err")
  echo $? >"$work/$name.status"
}
status_of() { cat "$work/$1.status"; }
peak_kb() { tail -n 1 "$work/$1.kb"; }

make_folder "$work/session"
mkdir -p "$work/session/PENTRA2.JNL"
journal=session/PENTRA2.JNL/2025-01-01_00-00-00.keys
printf '{Enter}66 22 i5{Enter}4444q' >"$work/$journal"
cp "$work/$journal" "$work/journal.copy"

# Journals that are not regular files: refused with one line, status 1,
# nothing written.
mkfifo "$work/journal.fifo"
while IFS='|' read -r name file message; do
  timelapse "$name" "$file" "$name.png"
  check "$name: status $(status_of "$name"), expected 1" test "$(status_of "$name")" = 1
  check "$name: $(head -c 300 "$work/$name.err")" test "$(cat "$work/$name.err")" = "pentra2-pic: $file: $message"
  check "$name: an output was written" test ! -e "$work/$name.png"
done <<EOF
device|/dev/zero|is not a regular file
fifo|journal.fifo|is not a regular file
folder|session|is a folder, not a file
missing|no-such.keys|File not found
EOF

# The output is the journal itself: refused whatever --force says, and the
# journal is left as it was.
ln -s "$journal" "$work/symlink.png"
ln "$work/$journal" "$work/hardlink.png"
while IFS='|' read -r name out force; do
  # shellcheck disable=SC2086
  timelapse "$name" "$journal" "$out" $force
  check "$name: status $(status_of "$name"), expected 1" test "$(status_of "$name")" = 1
  check "$name: $(cat "$work/$name.err")" grep -q "is the input file; not written over" "$work/$name.err"
  check "$name: the journal changed" cmp -s "$work/$journal" "$work/journal.copy"
done <<EOF
itself|$journal|
itself_forced|$journal|--force
symlink_forced|symlink.png|--force
hardlink_forced|hardlink.png|--force
EOF

# A full disk: the output does not fit, and no file is left in its folder
# (as root on a small tmpfs of its own; skipped elsewhere).
mkdir -p "$work/small"
if [[ $(id -u) == 0 ]] && mount -t tmpfs -o size=64k tmpfs "$work/small" 2>/dev/null; then
  mounts+=("$work/small")
  python3 -c "import sys; open(sys.argv[1], 'w').write('{Enter}' + '6482' * 2000)" "$work/session/PENTRA2.JNL/moves.keys"
  timelapse full session/PENTRA2.JNL/moves.keys small/full.png
  check "full: status $(status_of full), expected 1" test "$(status_of full)" = 1
  check "full: $(cat "$work/full.err")" grep -q '^pentra2-pic: .*small/full.png: No space left on device$' "$work/full.err"
  check "full: files left on the full disk: $(ls -A "$work/small")" test -z "$(ls -A "$work/small")"
else
  echo "skipped: the full disk (needs root to mount a tmpfs)"
fi

# A long journal is read as it runs (10 M keys, a frame at the end), and a
# long animation is written as it is made (100,000 frames): each in the
# memory of a short one.
# (Under the sanitizers, whose memory is not checked, a tenth of a long one
# is enough to run the case and keeps it within its time.)
python3 -c "import sys; open(sys.argv[1], 'w').write('{Enter}' + '6482' * int(sys.argv[2]))" \
  "$work/session/PENTRA2.JNL/long.keys" $((sanitized ? 250000 : 2500000))
python3 -c "import sys; open(sys.argv[1], 'w').write('{Enter}' + '6482' * 25000)" "$work/session/PENTRA2.JNL/frames.keys"
while IFS='|' read -r name file options; do
  # shellcheck disable=SC2086
  timelapse "$name" "session/PENTRA2.JNL/$file" "$name.png" $options
  check "$name: status $(status_of "$name"): $(cat "$work/$name.err")" test "$(status_of "$name")" = 0
  check_memory "$name" "$(peak_kb "$name")" 20480
done <<EOF
long_journal|long.keys|--every 1000000
many_frames|frames.keys|
EOF
check "many_frames: $(cat "$work/many_frames.err")" \
  grep -qx 'pentra2-pic: timelapse: 100000 frames, 10000.0 s of animation at 10 fps, written in [0-9.]* s (100001 keys)' \
  "$work/many_frames.err"
# The frame count of acTL and the fcTL chunks, read off the chunks alone.
chunk_counts() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at, declared, controls = 8, None, 0
while at < len(data):
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    if kind == b"acTL":
        declared = struct.unpack(">I", data[at + 8:at + 12])[0]
    controls += kind == b"fcTL"
    at += 12 + length
print(declared, controls)
PY
}
check "many_frames: acTL and fcTL counts $(chunk_counts "$work/many_frames.png")" \
  test "$(chunk_counts "$work/many_frames.png")" = "100000 100000"

# {snap /absolute/path} in a journal writes nothing; standard error says it
# was skipped. A FIFO in the session folder is left out of its copy.
mkdir -p "$work/outside"
printf '{Enter}66{snap %s/shot.png}6q' "$work/outside" >"$work/session/PENTRA2.JNL/snap.keys"
mkfifo "$work/session/pxpic/PIPE.PIC"
timelapse snap session/PENTRA2.JNL/snap.keys snap.png
check "snap: status $(status_of snap): $(cat "$work/snap.err")" test "$(status_of snap)" = 0
check "snap: the journal's snap was written" test ! -e "$work/outside/shot.png"
check "snap: $(cat "$work/snap.err")" grep -q '^pentra2-pic: timelapse: 1 {snap} item of the journal skipped' "$work/snap.err"
check "snap: $(cat "$work/snap.err")" \
  grep -qxF "pentra2-pic: timelapse: not copied, neither a file nor a folder: $work/session/pxpic/PIPE.PIC" "$work/snap.err"

finish
