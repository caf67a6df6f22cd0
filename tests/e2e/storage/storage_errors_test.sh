#!/usr/bin/env bash
# File errors of Save, Load and reload, end to end: the report line on
# standard output, exit status 0, what is left on the disk and the screen.
# Tests that need root (a read-only or a small mount) or a user other than
# root are skipped with a message where they cannot run.
# $1 = the pentra2-headless program, $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"

# expect_report NAME KEYS MESSAGE SITE [RUNNER-PREFIX...]: the program in
# folder NAME stops with MESSAGE at the address SITE, the same in every build.
# The report is the last line of standard output, after an empty line, every
# line ended by CR LF.
expect_report() {
  local name=$1 keys=$2 message=$3 site=$4
  shift 4
  (cd "$work" && "$@" "$runner" --dir "$name" --keys "$keys" --redirected --screen "$name.png" \
    >"$work/$name.out" 2>"$work/$name.err")
  local status=$?
  [[ $status == 0 ]] || fail "$name: status $status"
  [[ $(tail -n 1 "$work/$name.err") == "pentra2-headless: program ended" ]] ||
    fail "$name: the program did not end: $(tail -n 1 "$work/$name.err")"
  local report
  report=$(tail -n 1 "$work/$name.out")
  [[ $report == "$message in module PENTRA2  at address $site"$'\r' ]] ||
    fail "$name: report '$report', expected '$message ... $site'"
  [[ $(tail -n 2 "$work/$name.out" | head -n 1) == $'\r' ]] || fail "$name: no empty line before the report"
  [[ $(tail -c 2 "$work/$name.out" | od -An -tx1 | tr -d ' ') == 0d0a ]] || fail "$name: the report does not end in CR LF"
}

# expect_black NAME: the screen at the end is the 320x200 screen, all black.
expect_black() {
  [[ $(screen size "$work/$1.png") == "320 200" ]] || fail "$1: screen size $(screen size "$work/$1.png")"
  [[ $(screen histogram "$work/$1.png" 0 0 319 199) == "0:64000" ]] || fail "$1: the screen is not black"
}

# The sites of the picture file's opens: Save's and reload's.
save_open=0201:0001
reload_open=0201:0009

# Names that break the file-name rules, on Save and on Load; nothing is written.
while read -r name site keys; do
  make_folder "$work/$name"
  expect_report "$name" "{Enter}$keys" "Bad file name" "$site"
  [[ -z $(ls "$work/$name/pxpic") ]] || fail "$name: wrote $(ls "$work/$name/pxpic")"
done <<EOF
save_nine_chars $save_open smypicture{Enter}0{Enter}
save_extension $save_open stester.pic{Enter}0{Enter}
save_empty $save_open s{Enter}0{Enter}
load_nine_chars $reload_open lmypicture{Enter}
load_extension $reload_open ltester.pic{Enter}
EOF
# An empty answer to Load stops in reload, on the cleared 320x200 screen.
make_folder "$work/load_empty"
expect_report load_empty '{Enter}l{Enter}' "Bad file name" $reload_open
expect_black load_empty

make_folder "$work/load_missing"
expect_report load_missing '{Enter}lnosuch{Enter}' "File not found" $reload_open
expect_black load_missing

# Save without a picture folder.
make_folder "$work/save_no_folder"
rmdir "$work/save_no_folder/pxpic"
expect_report save_no_folder '{Enter}stester{Enter}0{Enter}' "Path not found" $save_open
[[ $(ls "$work/save_no_folder") == pxdat ]] || fail "save_no_folder: made $(ls "$work/save_no_folder")"

# Save into the key journals' folder, in any case of letters: the folder is
# not there for the program, and nothing is written into it.
for folder in PENTRA2.JNL pentra2.jnl; do
  make_folder "$work/save_journals_$folder"
  mkdir "$work/save_journals_$folder/$folder"
  expect_report "save_journals_$folder" '{Enter}s..\PENTRA2.JNL\X{Enter}0{Enter}' "Path not found" $save_open
  [[ -z $(ls -A "$work/save_journals_$folder/$folder") ]] ||
    fail "save_journals_$folder: wrote $(ls -A "$work/save_journals_$folder/$folder")"
done

# Load without a picture folder stops in mode 12h, after the header line.
make_folder "$work/load_no_folder"
rmdir "$work/load_no_folder/pxpic"
expect_report load_no_folder '{Enter}l' "File not found" 0202:0001
[[ $(screen size "$work/load_no_folder.png") == "640 480" ]] || fail "load_no_folder: not the 640x480 screen"
[[ $(screen text "$work/load_no_folder.png" "$font" 1 15) == 'C:\' ]] || fail "load_no_folder: no header line"
[[ $(screen histogram "$work/load_no_folder.png" 0 16 639 479) == "0:$((640 * 464))" ]] ||
  fail "load_no_folder: more than the header on the screen"

# A single-point saveBox saved with border -1 writes only the four bounds;
# its reload stops at the first pixel read.
make_folder "$work/only_bounds"
expect_report only_bounds '{Enter}stester{Enter}-1{Enter}' "Input past end of file" 0201:000E
printf ' 150 \r\n 150 \r\n 110 \r\n 110 \r\n' | cmp -s - "$work/only_bounds/pxpic/TESTER.PIC" ||
  fail "only_bounds: $(od -c "$work/only_bounds/pxpic/TESTER.PIC" | head -n 3)"

# A value too large for a 32-bit number in a picture file.
make_folder "$work/overflow"
printf ' 100 \r\n 102 \r\n 50 \r\n 52 \r\n 1E+39 \r\n' >"$work/overflow/pxpic/BIG.PIC"
expect_report overflow '{Enter}lbig{Enter}' "Overflow" 0201:000E

# The picture folder cannot be written to.
if [[ $(id -u) != 0 ]]; then
  make_folder "$work/read_only"
  chmod a-w "$work/read_only/pxpic"
  expect_report read_only '{Enter}stester{Enter}0{Enter}' "Permission denied" $save_open
  chmod u+w "$work/read_only/pxpic"
else
  # Root may write into any folder: as root, a read-only mount of it.
  make_folder "$work/read_only_mount"
  if mount --bind "$work/read_only_mount/pxpic" "$work/read_only_mount/pxpic" 2>/dev/null; then
    mounts+=("$work/read_only_mount/pxpic")
    if mount -o remount,bind,ro "$work/read_only_mount/pxpic" 2>/dev/null; then
      expect_report read_only_mount '{Enter}stester{Enter}0{Enter}' "Permission denied" $save_open
    else
      echo "SKIP: read-only picture folder: cannot remount read-only"
    fi
    umount "$work/read_only_mount/pxpic"
  else
    echo "SKIP: read-only picture folder: cannot bind-mount"
  fi
  # And as an ordinary user (nobody), a folder without write permission and a
  # read-only picture in a writable folder.
  if command -v setpriv >/dev/null; then
    as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod 1777 "$work"
    make_folder "$work/no_write"
    chmod 555 "$work/no_write/pxpic"
    if "${as_nobody[@]}" "$runner" --dir "$work/no_write" --keys q --redirected >/dev/null 2>&1; then
      expect_report no_write '{Enter}stester{Enter}0{Enter}' "Permission denied" $save_open "${as_nobody[@]}"
      make_folder "$work/read_only_file"
      chmod 777 "$work/read_only_file/pxpic"
      printf ' 1 \r\n' >"$work/read_only_file/pxpic/TESTER.PIC"
      chmod 444 "$work/read_only_file/pxpic/TESTER.PIC"
      expect_report read_only_file '{Enter}stester{Enter}0{Enter}' "Path/File access error" $save_open \
        "${as_nobody[@]}"
    else
      echo "SKIP: read-only picture folder as another user: the program cannot run as nobody"
    fi
  fi
fi

# A full disk: a 16 KiB tmpfs holds the program folder; a box of about 145 x
# 82 pixels (some 60 KB of lines) does not fit. The picture saved before
# under that name stays as it was, and nothing else is left.
if [[ $(id -u) == 0 ]] && mkdir -p "$work/disk_full" && mount -t tmpfs -o size=16k tmpfs "$work/disk_full" 2>/dev/null; then
  mounts+=("$work/disk_full")
  make_folder "$work/disk_full"
  printf ' 149 \r\n 151 \r\n 109 \r\n 111 \r\n 3 \r\n' >"$work/disk_full/pxpic/TESTER.PIC"
  cp "$work/disk_full/pxpic/TESTER.PIC" "$work/tester.old"
  expect_report disk_full "{Enter}mmmm $(printf '4%.0s' {1..16})$(printf '8%.0s' {1..9}) stester{Enter}0{Enter}" \
    "Disk full" 0201:0007
  cmp -s "$work/disk_full/pxpic/TESTER.PIC" "$work/tester.old" || fail "disk_full: the old picture changed"
  [[ $(ls -A "$work/disk_full/pxpic") == TESTER.PIC ]] || fail "disk_full: left $(ls -A "$work/disk_full/pxpic" | xargs)"
  umount "$work/disk_full"
else
  echo "SKIP: full disk: needs root to mount a small tmpfs"
fi

finish
