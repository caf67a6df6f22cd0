#!/usr/bin/env bash
# The command line of pentra2-headless: usage errors, the end-of-run line,
# the screen and tone outputs, snaps, --dir and output paths.
# $1 = the pentra2-headless program, $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"

# run NAME ARGS...: runs the runner in $work, keeping out/err/status.
run() {
  local name=$1
  shift
  (cd "$work" && "$runner" "$@" >"$work/$name.out" 2>"$work/$name.err")
  echo $? >"$work/$name.status"
}

expect_usage_error() {
  local name=$1
  shift
  run "$name" "$@"
  [[ $(cat "$work/$name.status") == 2 ]] || fail "$name: status $(cat "$work/$name.status"), expected 2"
  [[ $(wc -l <"$work/$name.err") == 1 ]] || fail "$name: stderr is not one line: $(cat "$work/$name.err")"
  grep -q '^pentra2-headless: .*usage: pentra2-headless' "$work/$name.err" || fail "$name: no usage line"
  [[ ! -s "$work/$name.out" ]] || fail "$name: wrote to stdout"
}

last_err_line() { tail -n 1 "$work/$1.err"; }

expect_usage_error unknown_option --frobnicate
expect_usage_error missing_value --keys
expect_usage_error both_scripts --keys q --keys-file "$work/keys.txt"
expect_usage_error unreadable_keys --keys-file "$work/no-such-keys.txt"
expect_usage_error bad_name --keys 'ab{Nope}'
grep -q '{Nope}' "$work/bad_name.err" || fail "bad_name: the message does not name {Nope}"
expect_usage_error open_brace --keys 'ab{Enter'
expect_usage_error bad_wait --keys '{wait many}'
expect_usage_error missing_dir --dir "$work/no-such-folder" --keys q
expect_usage_error dir_and_copy --dir "$work" --copy-dir "$work" --keys q
expect_usage_error missing_copy --copy-dir "$work/no-such-folder" --keys q
expect_usage_error screen_folder --screen no-such-folder/s.png --keys q
expect_usage_error snap_folder --keys '{snap no-such-folder/s.png}q'
expect_usage_error flag_value --redirected=yes
expect_usage_error help_value --help=all

# --help and --version: standard output, status 0, nothing else run.
for option in --help --version; do
  run "option$option" --keys q "$option" --screen never.png
  [[ $(cat "$work/option$option.status") == 0 ]] || fail "$option: status $(cat "$work/option$option.status")"
  [[ ! -s "$work/option$option.err" && ! -e "$work/never.png" ]] || fail "$option: ran the program"
done
grep -q '^usage: pentra2-headless ' "$work/option--help.out" || fail "--help: no usage line"
grep -q -- '--opt=value' "$work/option--help.out" || fail "--help does not mention --opt=value"
grep -qE '^pentra2-headless [0-9]+\.[0-9]+\.[0-9]+$' "$work/option--version.out" || fail "--version: $(cat "$work/option--version.out")"

# Without a title image the program stops with its report before leaving
# text mode: status 0, the report on stdout, a blank 320x200 screen.
mkdir -p "$work/empty"
run no_title --dir empty --keys q --screen no_title.png --tones no_title.txt --redirected
[[ $(cat "$work/no_title.status") == 0 ]] || fail "no_title: status $(cat "$work/no_title.status")"
[[ $(last_err_line no_title) == "pentra2-headless: program ended" ]] || fail "no_title: last line $(last_err_line no_title)"
grep -q 'Please Wait' "$work/no_title.out" || fail "no_title: no start-up text"
grep -q 'in module PENTRA2  at address' "$work/no_title.out" || fail "no_title: no report line"
if grep -q $'\e' "$work/no_title.out"; then fail "no_title: escape sequences on stdout"; fi
[[ $(screen header "$work/no_title.png") == "320 200 8 3 256" ]] || fail "no_title: screen PNG header $(screen header "$work/no_title.png")"
[[ -f "$work/no_title.txt" && ! -s "$work/no_title.txt" ]] || fail "no_title: the tone log is not an empty file"
[[ ! -e "$work/empty/no_title.png" ]] || fail "no_title: the screen was written relative to --dir"

# A drawing folder with a tiny title image (3x2 pixels): the title plays its
# tune, a key leaves it, q quits from the editor.
mkdir -p "$work/folder/pxdat" "$work/folder/pxpic"
printf ' 4 \r\n 24 \r\n 2 \r\n 513 \r\n 1027 \r\n 1541 \r\n' >"$work/folder/pxdat/pentra2.dat"
mkdir -p "$work/shots"
printf '{wait 100}x\n{snap shots/editor.png}q' >"$work/keys.txt"
run quit --dir folder --keys-file keys.txt --screen quit.png --tones quit.txt
[[ $(cat "$work/quit.status") == 0 ]] || fail "quit: status $(cat "$work/quit.status")"
[[ $(last_err_line quit) == "pentra2-headless: program ended" ]] || fail "quit: last line $(last_err_line quit)"
[[ $(screen header "$work/shots/editor.png") == "320 200 8 3 256" ]] || fail "quit: snap PNG header $(screen header "$work/shots/editor.png")"
cmp -s "$work/shots/editor.png" "$work/quit.png" || fail "quit: the end screen differs from the editor screen snapped before q"
# The start-up tune: 13 notes of octave 4, each 42 ticks of tone and 6 of rest.
[[ $(wc -l <"$work/quit.txt") == 26 ]] || fail "quit: $(wc -l <"$work/quit.txt") tone log lines, expected 26"
[[ $(head -n 2 "$work/quit.txt" | tr '\n' ' ') == "tone 1139 42 rest 6 " ]] || fail "quit: tone log begins $(head -n 2 "$work/quit.txt")"

# Option values given as --opt=value: the same run as with separate values.
run quit_equals --dir=folder --keys-file=keys.txt --screen=quit_equals.png --tones=quit_equals.txt
[[ $(cat "$work/quit_equals.status") == 0 ]] || fail "quit_equals: status $(cat "$work/quit_equals.status")"
cmp -s "$work/quit_equals.png" "$work/quit.png" || fail "quit_equals: another end screen than quit"
cmp -s "$work/quit_equals.txt" "$work/quit.txt" || fail "quit_equals: another tone log than quit"
# A value holding "=" keeps it; only the first "=" splits.
run keys_equals --dir folder '--keys=x{wait 3}=q' --screen keys_equals.png
[[ $(cat "$work/keys_equals.status") == 0 ]] || fail "keys_equals: status $(cat "$work/keys_equals.status")"
[[ $(last_err_line keys_equals) == "pentra2-headless: program ended" ]] || fail "keys_equals: last line $(last_err_line keys_equals)"

# The script used up while the program waits for a key.
run script_end --dir folder --keys '{wait 3}x'
[[ $(cat "$work/script_end.status") == 0 ]] || fail "script_end: status $(cat "$work/script_end.status")"
[[ $(last_err_line script_end) == "pentra2-headless: script ended" ]] || fail "script_end: last line $(last_err_line script_end)"

# A keys file is checked whole before the run and read a piece (64 KiB) at
# a time as it runs: a fault at its very end stops the run before it starts,
# named by its byte; a snap across two pieces runs as any item; a cut file
# says so before the fault of what it keeps. (A pipe is refused, as every
# file that is not a regular one: replay_files_test.sh.)
{
  printf '{wait 1}x'
  printf '6482%.0s' {1..16380}
  printf '{snap shots/long.png}q'
} >"$work/long.keys"
run long --dir folder --keys-file long.keys --screen long.png
[[ $(cat "$work/long.status") == 0 ]] || fail "long: status $(cat "$work/long.status")"
[[ $(last_err_line long) == "pentra2-headless: program ended" ]] || fail "long: last line $(last_err_line long)"
cmp -s "$work/shots/long.png" "$work/long.png" || fail "long: the snap across two pieces is not the screen before q"
head -c 65529 "$work/long.keys" >"$work/late_fault.keys"
printf '{Nope}q' >>"$work/late_fault.keys"
expect_usage_error late_fault --dir folder --keys-file late_fault.keys --screen late_fault.png
grep -q 'unknown key name {Nope} at byte 65530;' "$work/late_fault.err" || fail "late_fault: $(cat "$work/late_fault.err")"
[[ ! -e "$work/late_fault.png" ]] || fail "late_fault: the program ran"
printf '{Nope}x{wait 1' >"$work/cut_fault.keys"
run cut_fault --dir folder --keys-file cut_fault.keys
[[ $(cat "$work/cut_fault.status") == 2 ]] || fail "cut_fault: status $(cat "$work/cut_fault.status")"
[[ $(head -n 1 "$work/cut_fault.err") == "pentra2-headless: cut_fault.keys is cut inside its last {...} at byte 8; running what comes before it" ]] ||
  fail "cut_fault: first line $(head -n 1 "$work/cut_fault.err")"
last_err_line cut_fault | grep -q '^pentra2-headless: key script: unknown key name {Nope} at byte 1; usage' ||
  fail "cut_fault: last line $(last_err_line cut_fault)"

finish
