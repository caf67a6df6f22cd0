#!/usr/bin/env bash
# Save, the converter and the launcher where others may write too: a
# read-only picture (write bits clear) is refused for every user, root too;
# a link another user planted is never written through; a folder swapped
# for a link while Saves run never leads a Save out of the start folder;
# the converter's outputs, whatever folder or link another user swaps in
# while it writes, are written only where its checks looked and never
# through a link; the launcher fills no folder but the one it made. The
# users are two unprivileged uids.
# $1 = the pentra2-headless program (pentra2-pic and pentra2-start are built
# beside it), $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"

user_a=(setpriv --reuid=65534 --regid=65534 --clear-groups)
user_b=(setpriv --reuid=65533 --regid=65533 --clear-groups)
chmod 755 "$work"
switched=yes
if [[ $(id -u) != 0 ]] || ! "${user_a[@]}" "$runner" --dir "$source_dir" --keys q --redirected >/dev/null 2>&1; then
  switched=""
  echo "skipped: the cases of two users (users cannot be switched here)"
fi

# racing SECONDS CODE ARG... -- COMMAND...: runs COMMAND again and again
# for SECONDS seconds while user b runs the Python CODE with the ARGs,
# which changes a folder over and over until it is stopped. Sets runs to
# the number of COMMAND's runs.
racing() {
  local seconds=$1 code=$2
  local args=()
  shift 2
  while [[ $1 != -- ]]; do
    args+=("$1")
    shift
  done
  shift
  "${user_b[@]}" /usr/bin/python3 -c "$code" "${args[@]}" &
  local changer=$! end=$((${EPOCHREALTIME/./} + seconds * 1000000))
  runs=0
  while ((${EPOCHREALTIME/./} < end)); do
    "$@"
    runs=$((runs + 1))
  done
  kill "$changer"
  wait "$changer" 2>/dev/null
}

# Exchanges, for racing with the arguments FOLDER "NAME OTHER..." TARGET:
# each pair of entries NAME and OTHER of FOLDER exchanged (renameat2
# RENAME_EXCHANGE) over and over; with a TARGET (not ""), a link to TARGET
# put back at OTHER whenever a writer replaced the pair's link.
exchanges=$(cat <<'PY'
import ctypes, os, stat, sys
libc = ctypes.CDLL(None, use_errno=True)
names = [name.encode() for name in sys.argv[2].split()]
pairs, target = list(zip(names[0::2], names[1::2])), sys.argv[3]
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_DIRECTORY)

def linked(entry):
    try:
        return stat.S_ISLNK(os.lstat(entry, dir_fd=fd).st_mode)
    except FileNotFoundError:
        return False

while True:
    for _ in range(1000 // len(pairs)):
        for name, other in pairs:
            libc.renameat2(fd, name, fd, other, 2)  # RENAME_EXCHANGE
    for name, other in pairs:
        if target and not linked(name) and not linked(other):
            os.symlink(target, b".planted", dir_fd=fd)
            os.rename(b".planted", other, src_dir_fd=fd, dst_dir_fd=fd)
PY
)

# save_as NAME PICTURE [USER...]: a Save of PICTURE in the folder NAME; sets
# report to the report line, or nothing.
save_as() {
  local name=$1 picture=$2
  shift 2
  "$@" "$runner" --dir "$work/$name" --redirected --keys "x s$picture{Enter}0{Enter}" \
    >"$work/$name.out" 2>"$work/$name.err"
  report=$(grep -a 'in module PENTRA2' "$work/$name.out" | tr -d '\r' | sed 's/ in module.*//')
}

# Read-only pictures: mode, the user who saves, the report.
old=$' 1 \r\n'
while read -r name mode who expected; do
  [[ $who == a && -z $switched ]] && continue
  make_folder "$work/$name"
  printf '%s' "$old" >"$work/$name/pxpic/OLD.PIC"
  chmod "$mode" "$work/$name/pxpic/OLD.PIC"
  runner_user=()
  if [[ $who == a ]]; then
    chown -R 65534:65534 "$work/$name"
    runner_user=("${user_a[@]}")
  fi
  save_as "$name" old "${runner_user[@]}"
  checks=$((checks + 1))
  if [[ $expected == saved ]]; then
    [[ -z $report ]] || fail "$name: stopped: $report"
    cmp -s "$work/$name/pxpic/OLD.PIC" <(printf '%s' "$old") && fail "$name: not saved"
  else
    [[ $report == "${expected//_/ }" ]] || fail "$name: report '$report', expected '${expected//_/ }'"
    cmp -s "$work/$name/pxpic/OLD.PIC" <(printf '%s' "$old") || fail "$name: the picture changed"
  fi
done <<'EOF'
read_only_root 0444 root Path/File_access_error
read_only_user 0444 a Path/File_access_error
group_write_root 0464 root saved
writable_root 0644 root saved
EOF

[[ -n $switched ]] || finish

# A link planted by user b in b's picture folder, to a file of user a: a's
# Save of that name may not make a new file there and must not write the
# file the link leads to.
make_folder "$work/planted"
mkdir -p "$work/a_home"
printf 'notes of a\n' >"$work/a_home/notes.txt"
chown -R 65534:65534 "$work/a_home" "$work/planted"
chown 65533:65533 "$work/planted/pxpic"
"${user_b[@]}" ln -s "$work/a_home/notes.txt" "$work/planted/pxpic/OLD.PIC"
save_as planted old "${user_a[@]}"
checks=$((checks + 1))
[[ $report == "Permission denied" ]] || fail "planted: report '$report'"
[[ $(cat "$work/a_home/notes.txt") == "notes of a" ]] || fail "planted: the linked file was written"

# The folder swap: user b exchanges pxpic/SUB with a link to a folder of b's
# outside, over and over, while user a saves SUB\X in a loop for 3 seconds.
make_folder "$work/race"
mkdir -p "$work/outside"
chmod 1777 "$work/race/pxpic"
chown 65533:65533 "$work/outside"
chmod 777 "$work/outside"
"${user_b[@]}" mkdir -m 777 "$work/race/pxpic/SUB"
"${user_b[@]}" ln -s "$work/outside" "$work/race/pxpic/LINK"
chown -R 65534:65534 "$work/race/pxdat"
saves=$(printf 'ssub\\x{Enter}-1{Enter}%.0s' {1..40})
racing 3 "$exchanges" "$work/race/pxpic" "SUB LINK" "" -- \
  "${user_a[@]}" "$runner" --dir "$work/race" --redirected --keys "x $saves" >/dev/null 2>&1
checks=$((checks + 1))
outside=$(ls -A "$work/outside" | xargs)
[[ -z $outside ]] || fail "race: $runs runs wrote outside the start folder: $outside"
# The Saves that met the real folder were made there.
real=$(find "$work/race/pxpic" -mindepth 1 -maxdepth 1 -type d)
[[ -f $real/X.PIC ]] || fail "race: no Save in $runs runs reached the folder"

# The converter's inputs, read by user a: a picture, PNGs, a title image
# and a session's journal.
pic=$(dirname "$runner")/pentra2-pic
inputs=$work/pic_inputs
make_folder "$inputs/session"
mkdir "$inputs/session/PENTRA2.JNL"
journal=session/PENTRA2.JNL/2025-01-01_00-00-00.keys
printf '{Enter}66 22 i5{Enter}4444q' >"$inputs/$journal"
printf ' 99 \r\n 103 \r\n 49 \r\n 52 \r\n 1 \r\n 2 \r\n 3 \r\n 4 \r\n 5 \r\n 200 \r\n' >"$inputs/P.PIC"
cp "$inputs/P.PIC" "$inputs/Q.PIC"
"$pic" to-png "$inputs/P.PIC" "$inputs/b.png"
cp "$inputs/b.png" "$inputs/c.png"
"$pic" title "$inputs/b.png" "$inputs/T.DAT"

# Every way the converter writes, OUT the output's folder, and the names
# it writes there.
conversions=$(cat <<EOF
to-png P.PIC OUT/P.png|P.png
to-png P.PIC Q.PIC --out-dir OUT|P.png Q.png
from-png b.png OUT/B.PIC|B.PIC
from-png b.png c.png --out-dir OUT|B.PIC C.PIC
title b.png OUT/T.DAT|T.DAT
from-dat T.DAT OUT/D.png|D.png
palette OUT/PAL.gpl|PAL.gpl
timelapse $journal OUT/T.png|T.png
EOF
)

# convert_as_a OUT [OPTION]: each conversion by user a into OUT, one by one;
# converted counts those that succeeded.
convert_as_a() {
  local args
  while IFS='|' read -r args _; do
    # shellcheck disable=SC2086
    if (cd "$inputs" && "${user_a[@]}" "$pic" ${args//OUT/$1} ${2:-} >/dev/null 2>&1); then
      converted=$((converted + 1))
    fi
  done <<<"$conversions"
}

# files_of FOLDER: each file of FOLDER with its inode, size and time, so
# that a file written or replaced shows.
files_of() { find "$1" -mindepth 1 -printf '%P %i %s %T@\n' | sort; }

# The converter's output folder swapped for a link to a folder of user a's
# that holds a file at every output's name. A conversion that met the link
# finds its output there and, without --force, leaves it: nothing may
# change there. Those that met the real folder wrote into it; their files
# are taken away after each round, so that every round writes anew.
mkdir -p "$work/conv" "$work/a_files"
chown 65533:65533 "$work/conv"
"${user_b[@]}" mkdir -m 777 "$work/conv/OUT"
"${user_b[@]}" ln -s "$work/a_files" "$work/conv/LINK"
for name in $(cut -d'|' -f2 <<<"$conversions"); do printf 'of a\n' >"$work/a_files/$name"; done
chown -R 65534:65534 "$work/a_files"
before=$(files_of "$work/a_files")
reached=0 converted=0
convert_round() {
  convert_as_a "$work/conv/OUT"
  reached=$((reached + $(find "$work/conv" -mindepth 2 -maxdepth 2 -type f ! -name '.*' 2>/dev/null | wc -l)))
  find "$work/conv" -mindepth 2 -maxdepth 2 -type f -delete 2>/dev/null
}
racing 2 "$exchanges" "$work/conv" "OUT LINK" "" -- convert_round
check "converter race: $runs rounds changed the folder the link leads to: $(diff <(echo "$before") <(files_of "$work/a_files"))" \
  test "$before" = "$(files_of "$work/a_files")"
check "converter race: no conversion of $runs rounds reached the real folder" test "$reached" -gt 0

# Links of user b's at the outputs' names, to a file of user a's, swapped
# with b's own files of those names over and over while user a converts
# with --force: none is written through. Where a may make files, a's new
# file takes the name (and b puts a link back); where a may not, a writes
# into b's file in place (b gave it write bits) and a link met at the name
# is refused.
mkdir -p "$work/a_notes"
printf 'notes of a\n' >"$work/a_notes/notes"
chown -R 65534:65534 "$work/a_notes"
notes_before=$(files_of "$work/a_notes")
output_names=$(cut -d'|' -f2 <<<"$conversions" | xargs -n 1 | sort -u)
pairs=$(for name in $output_names; do echo "$name $name.link"; done)
while read -r case mode; do
  folder=$work/named_$case
  mkdir -m "$mode" "$folder"
  chown 65533:65533 "$folder"
  for name in $output_names; do
    "${user_b[@]}" sh -c 'printf "of b\n" >"$1" && chmod 666 "$1" && ln -s "$2" "$1.link"' - \
      "$folder/$name" "$work/a_notes/notes"
  done
  converted=0
  racing 2 "$exchanges" "$folder" "$pairs" "$work/a_notes/notes" -- convert_as_a "$folder" --force
  check "link race, $case: $runs rounds wrote through a link to the notes of a" \
    test "$notes_before" = "$(files_of "$work/a_notes")"
  check "link race, $case: no conversion of $runs rounds was written" test "$converted" -gt 0
done <<'EOF'
new_file 777
in_place 755
EOF

# Takings, for racing with the arguments FOLDER PREFIX TARGET: of the
# folders of FOLDER whose names start with PREFIX, every other one moved
# away (to .taken-N) as soon as it is seen and a link to TARGET put at its
# name.
takings=$(cat <<'PY'
import os, sys
folder, prefix, target = sys.argv[1:4]
seen = set()
while True:
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if not name.startswith(prefix) or name in seen or os.path.islink(path):
            continue
        seen.add(name)
        if len(seen) % 2:
            try:
                os.rename(path, os.path.join(folder, ".taken-%d" % len(seen)))
                os.symlink(target, path)
            except OSError:
                pass
PY
)

# The launcher in a home folder user b may write too (no sticky bit): b
# takes the folder it is making away and puts at its name a link to a
# folder of b's that others may write. Nothing may be made in b's folder,
# and the starts that met no link made the drawing folder (the program
# they start does nothing).
launcher=$work/installed
mkdir -p "$launcher/bin" "$launcher/share/pentra2" "$work/shared_home" "$work/b_folder"
cp "$(dirname "$runner")/pentra2-start" "$launcher/bin/"
printf '#!/bin/sh\n' >"$launcher/bin/pentra2"
chmod 755 "$launcher/bin/pentra2-start" "$launcher/bin/pentra2"
make_folder "$launcher/share/pentra2"
chmod 777 "$work/shared_home"
chown 65533:65533 "$work/b_folder"
chmod 777 "$work/b_folder"
made=0
start_as_a() {
  rm -rf "$work/shared_home/Pentra2"
  HOME=$work/shared_home "${user_a[@]}" "$launcher/bin/pentra2-start" >/dev/null 2>&1
  [[ -f $work/shared_home/Pentra2/PXDAT/PENTRA2.DAT && ! -L $work/shared_home/Pentra2 ]] && made=$((made + 1))
}
racing 2 "$takings" "$work/shared_home" .Pentra2. "$work/b_folder" -- start_as_a
check "launcher race: $runs starts made files in the folder of b: $(find "$work/b_folder" -mindepth 1 | xargs)" \
  test -z "$(find "$work/b_folder" -mindepth 1)"
check "launcher race: user b took no folder in $runs starts" test -n "$(compgen -G "$work/shared_home/.taken-*")"
check "launcher race: none of $runs starts made the drawing folder" test "$made" -gt 0
finish
