#!/usr/bin/env bash
# Speed and memory of pentra2-headless replaying long key scripts: 1 M and
# 10 M cursor moves (6 4 8 2 over and over, after {Enter} through the title)
# from a keys file, each run RUNS times (default 3), its best time and peak
# resident memory given. With OLD_BUILD_DIR the old build runs the same
# scripts in the same run, and the two must end with the same screen and the
# same standard output and error.
# Usage: bench/headless_bench.sh [BUILD_DIR] [OLD_BUILD_DIR]   (default: build)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
builds=("$(cd "${1:-$repo/build}" && pwd)")
[[ $# -ge 2 ]] && builds+=("$(cd "$2" && pwd)")
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/folder/pxpic"
cp -r "$repo/pxdat" "$work/folder/"

printf '%-7s %-40s %10s %8s %12s %12s\n' keys build "file MB" "best s" "keys/s" "peak RSS MB"
for millions in 1 10; do
  keys=$((millions * 1000000))
  script=$work/moves_$millions.keys
  python3 -c "import sys; open(sys.argv[1], 'w').write('{Enter}' + '6482' * ($keys // 4))" "$script"
  for b in "${!builds[@]}"; do
    build=${builds[$b]}
    best="" rss=0
    for ((run = 1; run <= runs; run++)); do
      /usr/bin/time -f '%e %M' -o "$work/time" "$build/pentra2-headless" --dir "$work/folder" \
        --keys-file "$script" --redirected --screen "$work/screen_$b.png" >"$work/out_$b" 2>"$work/err_$b"
      read -r seconds kb <"$work/time"
      if [[ -z $best ]] || (($(echo "$seconds < $best" | bc))); then best=$seconds; fi
      ((kb > rss)) && rss=$kb
    done
    printf '%-7s %-40s %10.1f %8.2f %12s %12.1f\n' "${millions}M" "${build/#$repo\//}" \
      "$(echo "$(stat -c %s "$script") / 1000000" | bc -l)" "$best" \
      "$(echo "$keys / $best" | bc | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta')" "$(echo "$rss / 1024" | bc -l)"
  done
  if ((${#builds[@]} == 2)); then
    for what in screen_%s.png out_%s err_%s; do
      cmp -s "$work/$(printf "$what" 0)" "$work/$(printf "$what" 1)" ||
        { echo "the builds differ: $(printf "$what" N)" >&2; exit 1; }
    done
  fi
done
