#!/usr/bin/env bash
# The web page's idle CPU and start time, each beside a minimal page in the
# same run (bench/web_probe.mjs), for each page folder given (default
# build-web/, as scripts/web builds it; give two to compare builds); with
# --trace also where the page's main thread spends a start's time.
#
#   bench/web_probe.sh [--rounds N] [--idle-seconds S] [--trace] [PAGE_DIR...]
#
# The figures are printed as a Markdown table; nothing passes or fails.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
options=()
while [[ ${1:-} == --* ]]; do
  if [[ $1 == --trace ]]; then
    options+=("$1")
    shift
  else
    options+=("$1" "$2")
    shift 2
  fi
done
dirs=("$@")
[[ ${#dirs[@]} -gt 0 ]] || dirs=("$repo/build-web")
for dir in "${dirs[@]}"; do
  [[ -f $dir/pentra2.wasm ]] || { echo "web_probe: $dir has no pentra2.wasm (build it with scripts/web)" >&2; exit 1; }
done
"$repo/tests/web/driver"
exec node "$repo/bench/web_probe.mjs" "${options[@]}" "${dirs[@]}"
