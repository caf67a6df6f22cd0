#!/usr/bin/env bash
# The addresses of the fatal report: every call of a device service in the
# program's own code has a site of its own, written once in a table
# (src/*/error_sites.h), so that different failures give different addresses
# and the address in docs/editor.md and the man page is what the program reports.
# $1 = the pentra2-headless program, $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"

# report_of NAME: the last line NAME's run wrote, without its CR.
report_of() { tail -n 1 "$work/$1.out" | tr -d '\r'; }

# expect_report_site NAME MESSAGE: NAME stopped with MESSAGE; sets site to its address.
expect_report_site() {
  checks=$((checks + 1))
  local report
  report=$(report_of "$1")
  site=${report#"$2 in module PENTRA2  at address "}
  [[ $site =~ ^[0-9A-F]{4}:[0-9A-F]{4}$ ]] || fail "$1: report '$report', expected '$2 ...'"
}

# The example of docs/editor.md and the man page: Load of a picture that is not there.
run_keys load_missing '{Enter}lnosuch{Enter}'
expect_report_site load_missing "File not found"
reload_open=$site
example=$(report_of load_missing)
grep -qF "\`$example\`" "$source_dir/docs/editor.md" || fail "docs/editor.md does not show '$example'"
grep -qxF "$example" "$source_dir/packaging/man/pentra2.1" || fail "pentra2.1 does not show '$example'"

# Two failures inside Save: its open refuses an empty name, and its walk over
# a box too far out for a float to step on (border 1e8) is an overflow.
run_keys save_open '{Enter}s{Enter}0{Enter}'
expect_report_site save_open "Bad file name"
save_open=$site
run_keys save_walk '{Enter}stester{Enter}1e8{Enter}'
expect_report_site save_walk "Overflow"
save_walk=$site
[[ $(printf '%s\n' "$save_open" "$save_walk" "$reload_open" | sort -u | wc -l) == 3 ]] ||
  fail "Save's open $save_open, Save's walk $save_walk and reload's open $reload_open share an address"

# The tables: every site in the strict form the checks below read, no site
# twice, no module number in two tables, and no site written anywhere else.
tables=("$source_dir"/src/*/error_sites.h)
strict='^inline constexpr ErrorSite k[A-Za-z0-9]+\{0x[0-9A-F]{4}, 0x[0-9A-F]{4}\};$'
checks=$((checks + 1))
[[ ${#tables[@]} == 4 ]] || fail "site tables: ${tables[*]}"
loose=$(grep -h 'ErrorSite' "${tables[@]}" | grep -v '^#include' | grep -Evc "$strict")
[[ $loose == 0 ]] || fail "$loose site lines not in the form 'inline constexpr ErrorSite kName{0xMMMM, 0xCCCC};'"
sites=$(grep -hoE '\{0x[0-9A-F]{4}, 0x[0-9A-F]{4}\}' "${tables[@]}")
(($(wc -l <<<"$sites") > 50)) || fail "site tables: only $(wc -l <<<"$sites") sites"
twice=$(sort <<<"$sites" | uniq -d | xargs)
[[ -z $twice ]] || fail "sites named twice: $twice"
shared=$(for table in "${tables[@]}"; do grep -oE '\{0x[0-9A-F]{4}' "$table" | sort -u; done | sort | uniq -d | xargs)
[[ -z $shared ]] || fail "module numbers in two tables: $shared"
elsewhere=$(grep -rnE 'ErrorSite( +[A-Za-z0-9_]+)? *=? *\{ *[0-9]' "$source_dir/src" --exclude=error_sites.h)
[[ -z $elsewhere ]] || fail "sites outside the tables: $elsewhere"

finish
