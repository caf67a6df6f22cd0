#!/usr/bin/env bash
# Load, end to end: a saved picture loaded back through the listing screen,
# a picture under the menu, values past the rectangle, the listing screen.
# $1 = the pentra2-headless program, $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"

run_clean blank '{Enter}{snap blank.png}'

# A drawing in the canvas: a line in colour 40, a circle in 41 and a line in
# 42, saved with border 3, then New, then Load of the same name in lower case.
make_folder "$work/trip"
mkdir "$work/trip/pxpic/SUB"
draw='{Enter}c40{Enter} 6666 2222 i12{Enter}+2222 8 +44 '
free_space() { python3 -c 'import os, sys; s = os.statvfs(sys.argv[1]); print(s.f_bavail * s.f_frsize)' "$1"; }
free_before=$(free_space "$work")
run_clean trip "${draw}stester{Enter}3{Enter}{snap saved.png}n{snap new.png}l{snap listing.png}tester{Enter}{snap loaded.png}sagain{Enter}0{Enter}q"
pic=$work/trip/pxpic/TESTER.PIC
[[ $(bounds "$pic") == "146 174 106 154" ]] || fail "trip: bounds $(bounds "$pic")"
screen same "$work/new.png" "$work/blank.png" || fail "trip: New did not clear the screen"
screen same "$work/loaded.png" "$work/saved.png" || fail "trip: the loaded screen differs from the saved one"
screen loaded-matches "$pic" "$work/loaded.png" "$work/blank.png" ||
  fail "trip: the loaded screen is not the picture on the empty editor screen"
for colour in 40 41 42; do
  [[ $(screen count "$work/loaded.png" 147 107 173 153 $colour) -gt 5 ]] || fail "trip: no colour $colour in the picture"
done
# The loaded bounds are the new saveBox.
[[ $(bounds "$work/trip/pxpic/AGAIN.PIC") == "145 175 105 155" ]] ||
  fail "trip: saving after Load gives bounds $(bounds "$work/trip/pxpic/AGAIN.PIC")"

# The listing screen is mode 12h in its 16 colours: the header "C:\", the
# entries ("." and ".." first, the folder SUB and the picture in the order of
# the file system), the free space of the file system, the two prompt lines
# on rows 19 and 20 in colours 2 and 9.
[[ $(screen size "$work/listing.png") == "640 480" ]] || fail "listing: size $(screen size "$work/listing.png")"
[[ $(screen histogram "$work/listing.png" 0 0 639 479) =~ ^(0|2|4|9|15):[0-9]+( (0|2|4|9|15):[0-9]+)*$ ]] ||
  fail "listing: colours $(screen histogram "$work/listing.png" 0 0 639 479)"
[[ $(screen text "$work/listing.png" "$font" 1 15) == 'C:\' ]] || fail "listing: header '$(screen text "$work/listing.png" "$font" 1 15)'"
screen listing "$work/listing.png" "$font" >"$work/listing.txt"
printf '%s\n' '|        .   <DIR> |' '|        ..  <DIR> |' >"$work/listing.expected"
(cd "$work/trip/pxpic" && ls -f | grep -v '^\.\.\?$\|^AGAIN.PIC$') | sed 's/^SUB$/|SUB         <DIR> |/; s/^TESTER.PIC$/|TESTER  .PIC      |/' >>"$work/listing.expected"
# Four entries fill the line, so an empty line follows them.
echo "(empty line)" >>"$work/listing.expected"
head -n 5 "$work/listing.txt" | diff - "$work/listing.expected" >/dev/null ||
  fail "listing: entries $(head -n 5 "$work/listing.txt" | xargs -d '\n')"
free_line=$(sed -n 6p "$work/listing.txt")
free_now=$(free_space "$work/trip/pxpic")
if [[ $free_line =~ ^\ ([0-9]+)\ Bytes\ free$ ]]; then
  # Other programs use the disk meanwhile: between the space free before and
  # after the run, give or take 1 %.
  low=$((free_before < free_now ? free_before : free_now))
  high=$((free_before < free_now ? free_now : free_before))
  ((BASH_REMATCH[1] * 100 >= low * 99 && BASH_REMATCH[1] * 100 <= high * 101)) ||
    fail "listing: ${BASH_REMATCH[1]} bytes free, the file system had $free_before to $free_now"
else
  fail "listing: free-space line '$free_line'"
fi
[[ $(wc -l <"$work/listing.txt") == 6 ]] || fail "listing: $(cat "$work/listing.txt")"
[[ $(screen text "$work/listing.png" "$font" 19 2) == "Enter File To Open:" ]] || fail "listing: row 19 '$(screen text "$work/listing.png" "$font" 19 2)'"
[[ $(screen text "$work/listing.png" "$font" 20 9) == "Don't use Extension.  For Example, open 'queen', not 'queen.pic'." ]] ||
  fail "listing: row 20 '$(screen text "$work/listing.png" "$font" 20 9)'"

# A picture over the whole screen: the menu, the status labels and the canvas
# frame are printed over it.
make_folder "$work/full"
screen write-picture "$work/full/pxpic/FULL.PIC" -1 320 -1 200 xy
run_clean full '{Enter}lfull{Enter}{snap full.png}q'
screen menu-over "$work/full/pxpic/FULL.PIC" "$work/full.png" "$work/blank.png" || fail "full: the menu is not over the picture"

# Values past the rectangle go on into the rows below; -1 draws in the text
# colour (15 after the switch back to mode 13h), 300 in colour 44, 7.5 in 8.
make_folder "$work/extra"
screen write-picture "$work/extra/pxpic/EXTRA.PIC" 100 103 50 52 values:11,300,-1,7.5,15,16
run_clean extra '{Enter}lextra{Enter}{snap extra.png}q'
for expected in "101 51 11" "102 51 44" "101 52 15" "102 52 8" "101 53 15" "102 53 16" "101 54 0" "103 51 0"; do
  set -- $expected
  [[ $(screen pixel "$work/extra.png" "$1" "$2") == "$3" ]] ||
    fail "extra: ($1,$2) is $(screen pixel "$work/extra.png" "$1" "$2"), expected $3"
done

# A host name that does not fit 8 + 3 is listed under its short alias, and
# the alias typed at the prompt loads that picture.
make_folder "$work/alias"
printf ' 149 \r\n 151 \r\n 109 \r\n 111 \r\n 40 \r\n' >"$work/alias/pxpic/kcachegrind_xtree.pic"
run_clean alias '{Enter}l{snap alias-listing.png}kcache~1{Enter}{snap alias-loaded.png}'
screen listing "$work/alias-listing.png" "$font" | grep -x '|KCACHE~1.PIC      |' >/dev/null ||
  fail "alias: listed $(screen listing "$work/alias-listing.png" "$font" | xargs)"
[[ $(screen pixel "$work/alias-loaded.png" 150 110) == 40 ]] || fail "alias: the picture was not loaded"

# Host names with blanks and names equal but for case: each listed name,
# typed at the prompt, loads its own picture, and every picture is reached.
make_folder "$work/twins"
colour=41
for name in 'abc .pic' ABC.PIC dup.pic DUP.PIC Dup.pic 'my pic.pic' ' lead.pic'; do
  screen write-picture "$work/twins/pxpic/$name" 150 152 110 112 solid:$colour
  colour=$((colour + 1))
done
run_clean twins '{Enter}l{snap twins-listing.png}'
screen listing "$work/twins-listing.png" "$font" | sed -n 's/^|\([^.|][^|]*\)\.PIC      |$/\1/p' | sed 's/ *$//' >"$work/twins.names"
loads='{Enter}'
while read -r shown; do loads+="l${shown}{Enter}{snap twins-${shown}.png}"; done <"$work/twins.names"
run_clean twins "${loads}q"
reached=$(while read -r shown; do screen pixel "$work/twins-${shown}.png" 151 111 2>/dev/null; done <"$work/twins.names" | sort | xargs)
[[ $reached == "41 42 43 44 45 46 47" ]] ||
  fail "twins: listed $(xargs <"$work/twins.names" | tr ' ' ,) loaded colours $reached"

finish
