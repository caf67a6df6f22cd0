#!/usr/bin/env bash
# Save where others may write too: a read-only picture (write bits clear) is
# refused for every user, root too; a link another user planted is never
# written through; a folder swapped for a link while Saves run never leads a
# Save out of the start folder. The users are two unprivileged uids.
# $1 = the pentra2-headless program, $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"

user_a=(setpriv --reuid=65534 --regid=65534 --clear-groups)
user_b=(setpriv --reuid=65533 --regid=65533 --clear-groups)
chmod 755 "$work"
switched=yes
if [[ $(id -u) != 0 ]] || ! "${user_a[@]}" "$runner" --dir "$source_dir" --keys q --redirected >/dev/null 2>&1; then
  switched=""
  echo "skipped: the cases of two users (users cannot be switched here)"
fi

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
"${user_b[@]}" /usr/bin/python3 - "$work/race/pxpic" <<'PY' &
import ctypes, os, sys, time
libc = ctypes.CDLL(None, use_errno=True)
folder = sys.argv[1].encode()
fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
end = time.time() + 4
while time.time() < end:
    libc.renameat2(fd, b"SUB", fd, b"LINK", 2)  # RENAME_EXCHANGE
PY
swapper=$!
chown -R 65534:65534 "$work/race/pxdat"
saves=$(printf 'ssub\\x{Enter}-1{Enter}%.0s' {1..40})
end=$((SECONDS + 3))
runs=0
while ((SECONDS < end)); do
  "${user_a[@]}" "$runner" --dir "$work/race" --redirected --keys "x $saves" >/dev/null 2>&1
  runs=$((runs + 1))
done
wait "$swapper"
checks=$((checks + 1))
outside=$(ls -A "$work/outside" | xargs)
[[ -z $outside ]] || fail "race: $runs runs wrote outside the start folder: $outside"
# The Saves that met the real folder were made there.
real=$(find "$work/race/pxpic" -mindepth 1 -maxdepth 1 -type d)
[[ -f $real/X.PIC ]] || fail "race: no Save in $runs runs reached the folder"
finish
