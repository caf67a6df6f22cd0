#!/usr/bin/env bash
# A Save clears the temporary files that killed Saves left in its folder, and
# only those: names of the exact form ".NAME.PID.N", regular files of the
# user, not locked (a Save holds the lock on its file until it has its name,
# whatever PID namespace it runs in).
# $1 = the pentra2-headless program, $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"
export LC_ALL=C

if [[ $(id -u) != 0 ]]; then
  echo "skipped: the clean-up cases (need root to give files to another user and to run without /proc)"
  finish
fi

holders=()
trap 'for p in "${holders[@]}"; do kill "$p" 2>/dev/null; done; remove_work' EXIT

# Planted names, what each is, and whether the next Save keeps it.
make_folder "$work/planted"
folder=$work/planted/pxpic
printf 'the target\n' >"$work/target"
while read -r name kind kept; do
  case $kind in
    abandoned | notes | not_a_pid | no_number) printf 'x' >"$folder/$name" ;;
    other_user) printf 'x' >"$folder/$name" && chown 65533:65533 "$folder/$name" ;;
    link) ln -s "$work/target" "$folder/$name" ;;
    locked)
      printf 'x' >"$folder/$name"
      (exec 9<"$folder/$name" && flock 9 && exec sleep 60) >/dev/null 2>&1 &
      holders+=($!)
      ;;
  esac
done <<'EOF'
.OLD.PIC.4000000.0 abandoned removed
.OLD.PIC.4000000.notes notes kept
.OLD.PIC.4000001.0 locked kept
.OLD.PIC.4000002.0 other_user kept
.OLD.PIC.4000003.0 link kept
.OLD.PIC.-4.0 not_a_pid kept
.OLD.PIC.4000005. no_number kept
.PIC.4000006.0 abandoned removed
EOF
sleep 0.2  # the lock taken
run_clean planted "x sold{Enter}0{Enter}"
checks=$((checks + 1))
expected=".OLD.PIC.-4.0 .OLD.PIC.4000000.notes .OLD.PIC.4000001.0 .OLD.PIC.4000002.0 .OLD.PIC.4000003.0 .OLD.PIC.4000005. OLD.PIC"
[[ $(ls -A "$folder" | xargs) == "$expected" ]] || fail "planted: left $(ls -A "$folder" | xargs)"
[[ $(cat "$work/target") == "the target" ]] || fail "planted: the link's target changed"

# A Save of a process in another PID namespace (its pid is none here) is not
# abandoned: a Save of the same name meanwhile leaves its file alone, and it
# ends as the picture of that name. It runs without /proc, so its file has
# a name.
without_proc=(unshare -m --propagation private sh -c 'umount -l /proc && exec "$@"' sh)
make_folder "$work/probe"
if ! unshare -p -f --mount-proc true 2>/dev/null ||
  ! "${without_proc[@]}" "$runner" --dir "$work/probe" --keys q >/dev/null 2>&1; then
  echo "skipped: a Save in another PID namespace (cannot make one, or the program needs /proc)"
  finish
fi
make_folder "$work/two"
"${without_proc[@]}" "$runner" --dir "$work/two" --redirected --keys "x stester{Enter}3000{Enter}" \
  >"$work/long.out" 2>&1 &
long=$!
for _ in $(seq 400); do
  [[ -n $(find "$work/two/pxpic" -name '.TESTER.PIC.*' -size +100k) ]] && break
  sleep 0.005
done
unshare -p -f --mount-proc "$runner" --dir "$work/two" --redirected --keys "x stester{Enter}0{Enter}" \
  >"$work/short.out" 2>&1
wait "$long"
checks=$((checks + 1))
grep -aq 'in module PENTRA2' "$work/long.out" && fail "two: the long Save stopped: $(grep -a 'in module' "$work/long.out")"
size=$(stat -c %s "$work/two/pxpic/TESTER.PIC")
((size > 100000000)) || fail "two: TESTER.PIC is not the long Save's picture ($size bytes)"
[[ $(ls -A "$work/two/pxpic" | xargs) == TESTER.PIC ]] || fail "two: left $(ls -A "$work/two/pxpic" | xargs)"
finish
