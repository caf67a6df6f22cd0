#!/usr/bin/env bash
# Runs two builds of pentra2-headless on the same key scripts, each in a
# fresh drawing folder (the shipped title image, a picture folder, for some
# runs pictures put there first), and compares what they did: the screens
# (--screen and every {snap}) and tone logs byte for byte, the drawing
# folder's listing and every file in it byte for byte, standard output,
# standard error and exit status. The scripts cover the title, drawing,
# fill and shade, Save and Load, the reports, breaks, line editing,
# --redirected, --until-stop, a key file and runs on a terminal (through
# script(1)), where the report and the key prompt are drawn on the screen.
#
#   bench/program_compare.sh OLD_PENTRA2_HEADLESS NEW_PENTRA2_HEADLESS
#
# Prints one line per difference and a summary; exit status 1 on any.
# SHOW=1 also prints each run's status and standard error.
# ADDRESSES=ignore: a report's "at address XXXX:XXXX" may differ. Standard
# output is compared with the address masked, and a screen whose only
# different cells are those of the address (read off the screen with the
# program's font) counts as the same; both are listed as MASKED.
# As root each side's drawing folder is a tmpfs of its own, so the free space
# on the Load listing is the same for both, and a small one gives "Disk full".
# Otherwise the free-space line of listing screens is masked as above and
# the full disk is skipped.
set -uo pipefail
if (($# != 2)); then
  echo "usage: bench/program_compare.sh OLD_PENTRA2_HEADLESS NEW_PENTRA2_HEADLESS" >&2
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
repo=$(cd "$(dirname "$0")/.." && pwd)
case ${ADDRESSES:-} in
  "" | ignore) ;;
  *) echo "program_compare: ADDRESSES is 'ignore' or unset" >&2; exit 2 ;;
esac
work=$(mktemp -d)
# The two sides' tmpfs, and the small ones mounted over them for one run.
mounts=()
small=()
cleanup() {
  local i
  for i in "${small[@]}"; do umount "$i" 2>/dev/null; done
  for i in "${mounts[@]}"; do umount "$i" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

own_disks=""
mkdir -p "$work/old/run" "$work/new/run"
if [[ $(id -u) == 0 ]] && mount -t tmpfs -o size=64m tmpfs "$work/old/run" 2>/dev/null; then
  mounts+=("$work/old/run")
  mount -t tmpfs -o size=64m tmpfs "$work/new/run" && mounts+=("$work/new/run") && own_disks=1
fi
terminal=""
if command -v script >/dev/null; then
  terminal=1
else
  echo "SKIP the runs on a terminal: needs script(1) (util-linux)"
fi
masks=()
[[ ${ADDRESSES:-} == ignore ]] && masks+=(address)
if [[ -z $own_disks ]]; then
  masks+=(free)
  echo "SKIP disk full, and the free space on listing screens is masked: needs root for a tmpfs"
fi

# screens.py OLD NEW [MASK...]: what differs between two screens; exit 0
# when nothing, 3 when only the cells of the masked texts ("address": the
# report's address, "free": the listing's free space), 1 otherwise.
cat >"$work/screens.py" <<'PY'
import re, sys
e2e, font, old_path, new_path, masks = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]
sys.path.insert(0, e2e)
from screen import Screen, load_font, cell_height, read_cell

PATTERNS = {"address": re.compile(r"at address ([0-9A-F]{4}:[0-9A-F]{4})"),
            "free": re.compile(r" [0-9]+ Bytes free")}
try:
    old, new = Screen(old_path), Screen(new_path)
except ValueError as e:
    print(f"unreadable ({e})")
    sys.exit(1)
if (old.width, old.height) != (new.width, new.height):
    print(f"size {old.width}x{old.height}/{new.width}x{new.height}")
    sys.exit(1)
palette = old.palette != new.palette
diff = [i for i in range(len(old.pixels)) if old.pixels[i] != new.pixels[i]]
if not diff and not palette:
    print("same pixels and palette, different bytes")
    sys.exit(1)
height, columns = cell_height(old), old.width // 8
wrong = {(i // old.width // height, i % old.width // 8) for i in diff}

def masked_cells(screen, pattern):
    glyphs = load_font(font, height)
    text = "".join(read_cell(screen, glyphs, r + 1, c + 1, height)[0]
                   for r in range(screen.height // height) for c in range(columns))
    spans = [m.span(1 if pattern.groups else 0) for m in pattern.finditer(text)]
    return {divmod(i, columns) for start, end in spans for i in range(start, end)}

if not palette:
    for mask in masks:
        if wrong <= masked_cells(old, PATTERNS[mask]) | masked_cells(new, PATTERNS[mask]):
            print(mask)
            sys.exit(3)
ys = [i // old.width for i in diff]
print(("palette " if palette else "") + (f"{len(diff)} pixels in rows {min(ys)}..{max(ys)}" if diff else ""))
sys.exit(1)
PY

# The pictures runs start with, made once: FOLDER/NAME MINX MAXX MINY MAXY
# PATTERN as tests/lib/screen.py write-picture takes them.
mkdir -p "$work/seeds/pics/SUB" "$work/seeds/full" "$work/seeds/extra"
python3 - "$repo/tests/lib" "$work/seeds" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from screen import write_picture
for line in """pics/TESTER.PIC 100 140 50 80 xy
pics/QUEEN.PIC 10 60 30 90 solid:40
pics/lower.pic 200 230 120 150 xy
pics/kcachegrind_xtree.pic 149 151 109 111 solid:41
pics/.hidden.pic 149 151 109 111 solid:42
pics/SUB/INNER.PIC 20 300 150 190 xy
full/FULL.PIC -1 320 -1 200 xy
extra/EXTRA.PIC 100 103 50 52 values:11,300,-1,7.5,15,16""".splitlines():
    name, *rest = line.split()
    write_picture([sys.argv[2] + "/" + name] + rest)
PY
printf 'not a picture\r\n' >"$work/seeds/pics/README"

# seed FOLDER SETUP: puts what the comma-separated SETUP names into the
# drawing folder FOLDER ("-" for nothing).
seed() {
  local folder=$1 pic=$1/pxpic item
  for item in ${2//,/ }; do
    case $item in
      -) ;;
      # Several pictures, a folder, a hidden file, a file that is no picture,
      # names in lower case and one too long for 8 + 3.
      pics | full | extra) cp -r "$work/seeds/$item/." "$pic/" ;;
      abandoned) # a temporary file of a process that cannot exist (above any pid)
        printf ' 1 \r\n' >"$pic/.TESTER.PIC.2147483646.0" ;;
      nofolder) rmdir "$pic" ;;
      notitle) rm "$folder/pxdat/PENTRA2.DAT" ;;
      shorttitle) head -n 40 "$repo/pxdat/PENTRA2.DAT" >"$folder/pxdat/PENTRA2.DAT" ;;
      odd) # items a reader must take apart: junk after digits, commas, hex,
        # a type character, a tab, an empty line, LF alone, the end mark
        printf ' 100 \r\n 104 \r\n 50 \r\n 54 \r\n 12abc \r\n1,2,3\r\n&H1F \r\n 7! \r\n4\t5\r\n\r\n 9 \n 10 \n 44 \r\n\x1a 45 \r\n' >"$pic/ODD.PIC" ;;
      overflow) printf ' 100 \r\n 102 \r\n 50 \r\n 52 \r\n 1E+39 \r\n' >"$pic/BIG.PIC" ;;
      mismatch) printf ' 100 \r\n 102 \r\n 50 \r\n 52 \r\n 1.5%% \r\n' >"$pic/MIX.PIC" ;;
      dirpic) mkdir "$pic/TESTER.PIC" ;;
      tiny) ;;  # mounted before the folder is made, in run_side
      *) echo "program_compare: unknown setup $item" >&2; exit 2 ;;
    esac
  done
}

# run_side SIDE PROGRAM SETUP KEYS [OPTION...]: one run in $work/SIDE, the
# drawing folder run/ in it, the screens and tones beside it; keeps
# SIDE.stdout, SIDE.stderr and SIDE.status in $work. OPTIONs are the
# program's, and: tty (on a terminal, without --redirected), plain (without
# --redirected), keysfile (the keys through --keys-file).
run_side() {
  local side=$1 program=$2 setup=$3 keys=$4
  shift 4
  local dir=$work/$side
  find "$dir" -mindepth 1 -maxdepth 1 ! -name run -exec rm -rf {} +
  find "$dir/run" -mindepth 1 -delete
  if [[ ,$setup, == *,tiny,* ]]; then
    mount -t tmpfs -o size=128k tmpfs "$dir/run" && small+=("$dir/run")
  fi
  mkdir "$dir/run/pxpic"
  cp -r "$repo/pxdat" "$dir/run/"
  seed "$dir/run" "$setup"
  local args=(--dir run --screen screen.png --tones tones.txt) on_terminal="" redirected=--redirected option
  for option; do
    case $option in
      tty) on_terminal=1 redirected="" ;;
      plain) redirected="" ;;
      keysfile) printf '%s' "$keys" >"$dir/keys.txt" && args+=(--keys-file keys.txt) ;;
      *) args+=("$option") ;;
    esac
  done
  [[ " $* " == *" keysfile "* ]] || args+=(--keys "$keys")
  [[ -n $redirected ]] && args+=("$redirected")
  if [[ -n $on_terminal ]]; then
    (cd "$dir" && timeout 20 script -qec "$(printf '%q ' "$program" "${args[@]}") 2>$(printf '%q' "$work/$side.stderr")" \
      /dev/null </dev/null >"$work/$side.stdout")
  else
    (cd "$dir" && timeout 20 "$program" "${args[@]}" </dev/null >"$work/$side.stdout" 2>"$work/$side.stderr")
  fi
  echo $? >"$work/$side.status"
}

# listing DIR [NAME...]: type, mode and path of everything under DIR but
# the NAMEs at its top, sorted.
listing() {
  local dir=$1 name prune=()
  shift
  for name; do prune+=(-path "./$name" -prune -o); done
  (cd "$dir" && find . -mindepth 1 "${prune[@]}" -printf '%y %m %P\n' | LC_ALL=C sort)
}

# tree_differences FOLDER [NAME...]: adds to the caller's what and masked
# what differs between $work/old/FOLDER and $work/new/FOLDER, the NAMEs at
# the top left out: the listing, then each file, screens through screens.py.
tree_differences() {
  local folder=$1 kind mode file detail
  cmp -s <(listing "$work/old/$folder" "${@:2}") <(listing "$work/new/$folder" "${@:2}") || what+=" listing(${folder:-outputs})"
  while read -r kind mode file; do
    [[ $kind == f && -f $work/new/$folder/$file ]] || continue
    cmp -s "$work/old/$folder/$file" "$work/new/$folder/$file" && continue
    if [[ $file == *.png ]]; then
      detail=$(python3 "$work/screens.py" "$repo/tests/lib" "$repo/src/device/font_data.cpp" \
        "$work/old/$folder/$file" "$work/new/$folder/$file" "${masks[@]}")
      if [[ $? == 3 ]]; then
        masked+=" $file($detail)"
      else
        what+=" $file($detail)"
      fi
    else
      what+=" $folder$file"
    fi
  done < <(listing "$work/old/$folder" "${@:2}")
}

# stdout_of SIDE: the standard output of SIDE as compared: with
# ADDRESSES=ignore the report's address masked.
stdout_of() {
  if [[ ${ADDRESSES:-} == ignore ]]; then
    sed -E 's/at address [0-9A-F]{4}:[0-9A-F]{4}/at address XXXX:XXXX/g' "$work/$1.stdout"
  else
    cat "$work/$1.stdout"
  fi
}

ran=0
differed=0
masked_runs=0
# compare NAME SETUP KEYS [OPTION...]: runs both builds (see run_side) and
# compares.
compare() {
  local name=$1
  shift
  local setup=$1
  [[ ,$setup, == *,tiny,* && -z $own_disks ]] && return
  [[ " $* " == *" tty "* && -z $terminal ]] && return
  run_side old "$old" "$@"
  run_side new "$new" "$@"
  ran=$((ran + 1))
  [[ -n ${SHOW:-} ]] && echo "$name: $(cat "$work/new.status") $(head -c 300 "$work/new.stderr")"
  local what="" masked="" mount
  cmp -s "$work/old.status" "$work/new.status" || what+=" status($(cat "$work/old.status")/$(cat "$work/new.status"))"
  if ! cmp -s "$work/old.stdout" "$work/new.stdout"; then
    if cmp -s <(stdout_of old) <(stdout_of new); then
      masked+=" stdout(address)"
    else
      what+=" stdout"
    fi
  fi
  cmp -s "$work/old.stderr" "$work/new.stderr" || what+=" stderr"
  # The drawing folder, and the screens, snaps and tones beside it.
  tree_differences run/
  tree_differences "" run keys.txt
  if [[ -n $what ]]; then
    differed=$((differed + 1))
    echo "DIFFERENT $name:$what"
    diff <(stdout_of old) <(stdout_of new) | head -4
    diff "$work/old.stderr" "$work/new.stderr" | head -4
  elif [[ -n $masked ]]; then
    masked_runs=$((masked_runs + 1))
    echo "MASKED $name:$masked"
  fi
  for mount in "${small[@]}"; do umount "$mount"; done
  small=()
}

repeat() { printf "$1%.0s" $(seq "$2"); }

# The title: the tune while waiting, frames of the slide, keys during it
# (Ctrl+Break is thrown away, any other key ends it and is dropped), the
# script used up during it.
compare title_tune - '{wait 400}{snap late.png}{Enter}{wait 30}q'
compare title_frames - '{snap t0.png}{wait 1}{snap t1.png}{wait 12}{snap t13.png}{wait 13}{snap t26.png}{Enter}{snap editor.png}q'
compare title_keys - '{wait 5}{Ctrl+Break}{wait 2}{snap after_break.png}x{snap editor.png}6q'
compare title_function_key - '{F3}{snap editor.png}{Left}6q'
compare title_quit_key - 'q{wait 3}Q'
compare title_script_end - '{wait 40}'
compare title_until_stop - '{wait 9}{Enter}66q' --until-stop

# Drawing: moves with steps, keys without a command, lines with space, the
# cursor off the screen, circles, colours, erase and pick, New and Default.
compare moves - '{Enter}6666{snap right.png}8888444422 m6m8mm2mmm4mmmm6{snap steps.png}mm4'
compare other_keys - '{Enter}{Pad6}{Pad2}{Left}{Down}{F5}{Home}rRZ6{Pad4}{Alt+130}{Ctrl+T}2'
compare lines - '{Enter}++ 666 2{snap committed.png}+6688 2222 -4488 66662 6 66c5{Enter}6 2 i3{Enter}6 '
compare off_screen - "{Enter}mmmm $(repeat 8 30) $(repeat 6 40) {snap off.png}e4 2 q"
compare pick_off_screen - "{Enter}mmmm $(repeat 8 30) 6p6"
compare circles - '{Enter}i10{snap asked.png}{Enter}c40{Enter}i0{Enter}6i.5{Enter}6i2.5{Enter}i90{Enter}mmmm8i32767.4{Enter}c200{Enter}i30000{Enter}q'
compare circle_negative - '{Enter}i-0.6{Enter}'
compare circle_overflow - '{Enter} 66i32768{Enter}'
compare circle_overflow_until_stop - '{Enter} 66 i1e30{Enter}' --until-stop
compare colours - '{Enter}c0{Enter}6c251{Enter}6c250{Enter}+6c1{Enter}-6c17.5{Enter}6c&HFF{Enter}6c-1{Enter}6+++6---6'
compare erase_pick - '{Enter}c40{Enter} 666 e6p4p+e4p6p c16{Enter}f+p6p6h1{Enter}p6p6'
compare new_default - '{Enter}c9{Enter} 666 i20{Enter}n6 8 d stester{Enter}0{Enter}q'
compare quit_keys - '{Enter}{Ctrl+C}{Ctrl+Break}6X'
compare quit_stretching - '{Enter} 66x' --until-stop

# Fill and shade: up to the frame, walls, one column, the speed question,
# a shade wider than the colours, off the screen.
compare flood - '{Enter}+f{snap flooded.png}6 c16{Enter}4f'
compare flood_wall - "{Enter}+66 $(repeat 6 8) $(repeat 4 10)+f"
compare flood_one_column - '{Enter}+mmmmm6  4+f'
compare shade_speeds - '{Enter}h1{snap asked.png}{Enter}n mmmm4444444h2.5{Enter}{snap half.png}n h0{Enter}n h6{Enter}n h-3{Enter}'
compare shade_redo - '{Enter}hx{Enter}{snap redo.png}3{Enter}8888f'
compare shade_wide - "{Enter}mmmm$(repeat 4 30)h1{Enter}"
compare fill_off_screen - "{Enter}$(repeat 8 23)f6h2{Enter}"

# Save: borders (fractional, -1), a box without interior, saving over a
# picture (and removing a temporary file left behind), twice, cancel,
# names (blanks, quotes, a comma), bad names, folders above and below.
compare save_default - '{Enter}stester{Enter}0{Enter}q'
compare save_border - '{Enter}c40{Enter} 6666 2222 i12{Enter}+2222 8 +44 stester{Enter}3{Enter}{snap saved.png}n{snap new.png}l{snap listing.png}tester{Enter}{snap loaded.png}sagain{Enter}0{Enter}q'
compare save_fraction - '{Enter} 66 666 stester{Enter}1.5{Enter}lTESTER{Enter}'
compare save_narrow - "{Enter}mmmmm6 $(repeat 2 10) stester{Enter}-1{Enter}{snap narrow.png}q"
compare save_only_bounds - '{Enter}stester{Enter}-1{Enter}'
compare save_over pics,abandoned '{Enter} 6 stester{Enter}0{Enter}stester{Enter}1{Enter}q'
compare save_cancel - '{Enter} 66 i9{Enter}sq{Enter}{snap cancelled.png} 6sQ{Enter}6'
compare save_names - '{Enter}s  tester  {Enter}0{Enter}sa,b{Enter}{snap redo.png}"My Pic"{Enter}0{Enter}s"x{Enter}0{Enter}s"quoted" {Enter}0{Enter}q'
compare save_nine_chars - '{Enter}smypicture{Enter}0{Enter}'
compare save_extension - '{Enter}stester.pic{Enter}0{Enter}'
compare save_empty_name - '{Enter}s{Enter}0{Enter}'
compare save_bad_character - '{Enter}sa|b{Enter}0{Enter}'
compare save_above_root - '{Enter}s..\..\top{Enter}0{Enter}'
compare save_in_root - '{Enter} 6 s..\top{Enter}0{Enter}q'
compare save_subfolder pics '{Enter} 6 ssub\inner{Enter}2{Enter}lsub\inner{Enter}{snap loaded.png}q'
compare save_missing_subfolder - '{Enter}snone\tester{Enter}0{Enter}'
compare save_no_folder nofolder '{Enter}stester{Enter}0{Enter}'
compare save_onto_folder dirpic '{Enter}stester{Enter}0{Enter}'
compare disk_full tiny "{Enter}mmmm $(repeat 4 30)$(repeat 8 10) stester{Enter}0{Enter}"

# Load: the listing with several pictures, a subfolder and a long name's
# alias, the script ending on it, an empty folder, missing files, bad names,
# no folder, a picture over the whole screen, values past the rectangle,
# items to take apart, a value too large, a type mismatch, a folder.
compare load_listing pics '{Enter}l{snap listing.png}queen{Enter}{snap queen.png}Lsub\inner{Enter}{snap inner.png}lKCACHE~1{Enter}llower{Enter}q'
compare load_listing_end pics '{Enter}l'
compare load_empty_folder - '{Enter}l{snap listing.png}xy{Esc}ab{Backspace}{Enter}'
compare load_missing - '{Enter}lnosuch{Enter}'
compare load_nine_chars pics '{Enter}lmypicture{Enter}'
compare load_extension pics '{Enter}ltester.pic{Enter}'
compare load_empty_name pics '{Enter}l{Enter}'
compare load_blanks pics '{Enter}l  queen {Enter}'
compare load_no_folder nofolder '{Enter}l'
compare load_full full '{Enter}lfull{Enter}{snap full.png}6 66 q'
compare load_extra extra '{Enter}lextra{Enter}{snap extra.png}q'
compare load_odd odd '{Enter}lodd{Enter}q'
compare load_overflow overflow '{Enter}lbig{Enter}'
compare load_mismatch mismatch '{Enter}lmix{Enter}'
compare load_folder dirpic '{Enter}ltester{Enter}'

# Line editing: Backspace, Esc, Home, End, Ins, Del, Left, Right, Tab, keys
# that beep, a 256th character, Redo from start after each kind of answer.
compare line_editing - '{Enter}c12{Backspace}3{Enter}6i1{Esc}25{Enter}i5{Home}{Ins}1{End}{Left}{Del}{Enter}c4{Left}{Left}{Right}{Right}{Tab}{Enter}6'
compare line_beeps - "{Enter}i{Up}{PgDn}{F2}7{Enter}c$(repeat 1 255)99{snap full_line.png}{Enter}{snap overflow.png}5{Enter}6"
compare line_redo - '{Enter}iabc{Enter}x{Enter}{snap redo_twice.png}7{Enter}c1,2{Enter}5{Enter}i1E39{Enter}{snap overflow.png}7{Enter}i1.5%{Enter}2{Enter}i&H10{Enter}h12abc{Enter}2{Enter}'

# Breaks in each kind of question.
compare break_radius - '{Enter} 66i12{Ctrl+C}'
compare break_save_name - '{Enter}stest{Left}{Left}{Ctrl+Break}'
compare break_border - '{Enter}stester{Enter}1{Ctrl+C}'
compare break_load_until_stop pics '{Enter} 66 lque{Ctrl+C}' --until-stop
compare break_shade - '{Enter}h{Ctrl+Break}' plain

# Start-up failures, a key file cut inside its last item, the console
# without --redirected, on a terminal (the report, *Break* and the key
# prompt on the screen) and on a terminal with --redirected.
compare no_title notitle q
compare short_title shorttitle q
compare keys_file - '{Enter}6 66 2{snap cut.png}{Ent' keysfile
compare not_redirected - '{Enter}lnosuch{Enter}' plain
compare terminal_overflow - '{Enter} 66i40000{Enter}' tty
compare terminal_missing - '{Enter}lnosuch{Enter}{wait 20}6' tty
compare terminal_break - '{Enter}stester{Enter}1{Ctrl+C}' tty
compare terminal_no_folder nofolder '{Enter}l' tty
compare terminal_no_title notitle q tty
compare terminal_redirected - '{Enter}lnosuch{Enter}' tty --redirected

summary="$ran runs, $differed different"
((${#masks[@]} > 0)) && summary+=", $masked_runs masked (${masks[*]})"
echo "$summary"
[[ $differed == 0 ]]
