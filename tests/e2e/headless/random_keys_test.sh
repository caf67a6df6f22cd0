#!/usr/bin/env bash
# A seeded random-key soak: every run ends as the program may end.
# $1 = the pentra2-headless program, $2 = the source folder.
source "$(dirname "$0")/../../lib/test_lib.sh"
make_folder "$work/start"
python3 "$helpers/random_keys.py" "$runner" "$work/start" "${PENTRA2_SOAK_SEED:-2026}" 300 400 || fail "soak"
finish
