#!/usr/bin/env bash
# The web page's idle CPU and start time, each beside a minimal page in the
# same run (bench/web_probe.mjs), for each page folder given (default
# build-web/, as scripts/web builds it; give two to compare builds).
#
#   bench/web_probe.sh [--rounds N] [--idle-seconds S] [PAGE_DIR...]
#
# The figures are printed as a Markdown table; nothing passes or fails.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
options=()
while [[ ${1:-} == --* ]]; do
  options+=("$1" "$2")
  shift 2
done
dirs=("$@")
[[ ${#dirs[@]} -gt 0 ]] || dirs=("$repo/build-web")
for dir in "${dirs[@]}"; do
  [[ -f $dir/pentra2.wasm ]] || { echo "web_probe: $dir has no pentra2.wasm (build it with scripts/web)" >&2; exit 1; }
done
"$repo/tests/web/driver"
exec node "$repo/bench/web_probe.mjs" "${options[@]}" "${dirs[@]}"
