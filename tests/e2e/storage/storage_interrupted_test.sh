#!/usr/bin/env bash
# A Save stopped half-way keeps the picture saved before under that name,
# byte for byte. SIGTERM, SIGHUP and SIGINT close the run, which drops the
# unfinished file and then ends by the signal; kill -9 leaves nothing where
# the new file is unnamed until complete. Where it has a hidden temporary
# name instead (here: the program run without /proc), kill -9 leaves that
# file, and the next Save of any name clears it.
# $1 = the pentra2-headless program, $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"

old=$' 149 \r\n 151 \r\n 109 \r\n 111 \r\n 3 \r\n'

# A runner without /proc: the file system's unnamed files cannot be named
# later, so the hidden temporary name is used.
without_proc=(unshare -m --propagation private sh -c 'umount -l /proc && exec "$@"' sh)
make_folder "$work/probe"
if [[ $(id -u) == 0 ]] && "${without_proc[@]}" "$runner" --dir "$work/probe" --keys q >/dev/null 2>&1; then
  modes="unnamed named"
else
  modes=unnamed
  echo "skipped: the hidden temporary name (needs root, and a program that runs without /proc)"
fi

# stop_mid_save NAME SIGNAL MODE: a Save of some 36 million lines (border
# 3000) in $work/NAME, stopped by SIGNAL once it has written 100 KB.
stop_mid_save() {
  local name=$1 signal=$2 mode=$3 prefix=() bytes=""
  make_folder "$work/$name"
  printf '%s' "$old" >"$work/$name/pxpic/TESTER.PIC"
  [[ $mode == named ]] && prefix=("${without_proc[@]}")
  "${prefix[@]}" "$runner" --dir "$work/$name" --redirected --keys "x stester{Enter}3000{Enter}" \
    >"$work/$name.out" 2>"$work/$name.err" &
  local pid=$!
  for _ in $(seq 400); do
    bytes=$(saving_bytes "$pid" "$work/$name/pxpic")
    [[ -n $bytes ]] && ((bytes > 100000)) && break
    sleep 0.005
  done
  kill -s "$signal" "$pid"
  wait "$pid" 2>/dev/null
  echo $? >"$work/$name.status"
  [[ -n $bytes ]] && ((bytes > 100000)) || fail "$name: the Save had not written yet ($bytes bytes)"
}

declare -A number=([TERM]=15 [HUP]=1 [INT]=2 [KILL]=9)
for mode in $modes; do
  for signal in TERM HUP INT KILL; do
    name=${mode}_$signal
    stop_mid_save "$name" "$signal" "$mode"
    checks=$((checks + 1))
    cmp -s "$work/$name/pxpic/TESTER.PIC" <(printf '%s' "$old") || fail "$name: the old picture changed"
    status=$(cat "$work/$name.status")
    [[ $status == $((128 + ${number[$signal]})) ]] || fail "$name: status $status"
    if [[ $signal != KILL ]]; then
      [[ $(tail -n 1 "$work/$name.err") == "pentra2-headless: closed by $signal" ]] ||
        fail "$name: last line on stderr: $(tail -n 1 "$work/$name.err")"
    fi
    left=$(ls -A "$work/$name/pxpic" | grep -vx TESTER.PIC | xargs)
    if [[ $mode == named && $signal == KILL ]]; then
      [[ $left == .TESTER.PIC.*.0 ]] || fail "$name: left '$left', expected the killed Save's file"
      # The next Save, of another name, clears it.
      "$runner" --dir "$work/$name" --redirected --keys "x 6 2 sother{Enter}0{Enter}" >/dev/null 2>&1
      [[ $(ls -A "$work/$name/pxpic" | xargs) == "OTHER.PIC TESTER.PIC" ]] ||
        fail "$name: after the next Save: $(ls -A "$work/$name/pxpic" | xargs)"
    else
      [[ -z $left ]] || fail "$name: left $left"
    fi
  done
done
finish
