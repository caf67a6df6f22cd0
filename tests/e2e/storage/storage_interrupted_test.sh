#!/usr/bin/env bash
# A Save killed half-way keeps the picture saved before under that name,
# byte for byte; the next Save of that name clears what the killed one left.
# $1 = the pentra2-headless program, $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"

make_folder "$work/start"
old=$' 149 \r\n 151 \r\n 109 \r\n 111 \r\n 3 \r\n'
printf '%s' "$old" >"$work/start/pxpic/TESTER.PIC"
cp "$work/start/pxpic/TESTER.PIC" "$work/old.pic"

# A border of 3000 makes a box of some 36 million lines: minutes of writing.
"$runner" --dir "$work/start" --redirected --keys "x stester{Enter}3000{Enter}" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do
  [[ -n $(find "$work/start/pxpic" -name '.TESTER.PIC.*' -size +100k) ]] && break
  sleep 0.05
done
kill -9 "$pid"
wait "$pid" 2>/dev/null
cmp -s "$work/start/pxpic/TESTER.PIC" "$work/old.pic" || fail "the old picture changed after the kill"
[[ -n $(find "$work/start/pxpic" -name '.TESTER.PIC.*' -size +100k) ]] || fail "the killed Save had not written yet"

"$runner" --dir "$work/start" --redirected --keys "x 6 2 stester{Enter}0{Enter}" >/dev/null 2>&1
[[ $(ls -A "$work/start/pxpic") == TESTER.PIC ]] || fail "left after the next Save: $(ls -A "$work/start/pxpic" | xargs)"
cmp -s "$work/start/pxpic/TESTER.PIC" "$work/old.pic" && fail "the next Save did not replace the picture"
finish
