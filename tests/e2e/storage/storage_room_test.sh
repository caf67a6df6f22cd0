#!/usr/bin/env bash
# Save over an old picture on a nearly full disk: a picture that fits once
# the old file is cut is saved whole, also where no new file can be made (no
# free inode); one that does not fit stops with "Disk full" and leaves the
# old picture byte for byte, and nothing else. Each disk is a small tmpfs.
# $1 = the pentra2-headless program, $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"

if [[ $(id -u) != 0 ]] || ! mkdir -p "$work/probe" || ! mount -t tmpfs -o size=64k tmpfs "$work/probe" 2>/dev/null; then
  echo "skipped: saves on a nearly full disk (needs root to mount a small tmpfs)"
  finish
fi
umount "$work/probe"

# A box of about 165 x 82 pixels: some 99,700 bytes of picture lines.
box_keys="x mmmm $(printf '4%.0s' {1..20})$(printf '8%.0s' {1..12}) "
# The picture as a Save with room makes it.
run_clean reference "${box_keys}stester{Enter}0{Enter}"
reference=$work/reference/pxpic/TESTER.PIC

# fill_to DIR BYTES: a filler file leaves BYTES free on the disk of DIR.
fill_to() {
  local free
  free=$(($(stat -f -c '%a * %S' "$1")))
  ((free > $2)) && head -c $((free - $2)) /dev/zero >"$1/filler"
}

# fill_inodes DIR: empty files until the disk of DIR has no free inode.
fill_inodes() {
  local i=0
  while touch "$1/inode$i" 2>/dev/null; do i=$((i + 1)); done
}

# Cases: name, size of the old picture, free bytes left, whether inodes are
# used up, the name saved, the report ("-" for none).
while read -r name old_size free inodes saved report; do
  disk=$work/$name
  mkdir -p "$disk"
  mount -t tmpfs -o size=1m,nr_inodes=64 tmpfs "$disk" || { fail "$name: cannot mount"; continue; }
  mounts+=("$disk")
  make_folder "$disk"
  head -c "$old_size" /dev/zero | tr '\0' '7' >"$disk/pxpic/TESTER.PIC"
  cp "$disk/pxpic/TESTER.PIC" "$work/$name.old"
  fill_to "$disk" "$free"
  [[ $inodes == full ]] && fill_inodes "$disk"
  (cd "$work" && "$runner" --dir "$disk" --redirected --keys "${box_keys}s$saved{Enter}0{Enter}" \
    >"$work/$name.out" 2>"$work/$name.err")
  checks=$((checks + 1))
  last=$(tail -n 1 "$work/$name.out" | tr -d '\r')
  if [[ $report == - ]]; then
    [[ $last != *"in module PENTRA2"* ]] || fail "$name: stopped: $last"
    cmp -s "$disk/pxpic/${saved^^}.PIC" "$reference" || fail "$name: the saved picture is not whole"
  else
    [[ $last == "$report in module PENTRA2"* ]] || fail "$name: report '$last', expected '$report'"
    cmp -s "$disk/pxpic/TESTER.PIC" "$work/$name.old" || fail "$name: the old picture changed"
  fi
  expected="TESTER.PIC"
  [[ $saved != tester && $report == - ]] && expected="${saved^^}.PIC TESTER.PIC"
  [[ $(ls -A "$disk/pxpic" | xargs) == "$expected" ]] || fail "$name: left $(ls -A "$disk/pxpic" | xargs)"
  umount "$disk"
done <<'EOF'
fits_once_cut 200000 61440 free tester -
fits_no_inode 200000 61440 full tester -
new_name_no_inode 200000 200000 full other Too many files
too_big 20000 40960 free tester Disk full
too_big_no_inode 20000 40960 full tester Disk full
EOF
finish
