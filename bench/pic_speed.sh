#!/usr/bin/env bash
# The converter's speed on photo-like RGB PNGs (smooth gradients plus
# noise, photo_png) of 2000x2000 and 4000x4000: the median time of several
# rounds of from-png --dither and plain, beside ImageMagick's Floyd-Steinberg
# remap to the default palette and beside from-png of the same image already
# in the default palette (an indexed PNG: no colour search); then the mean
# colour error of each conversion (colour_error). With OLD_BUILD_DIR, an
# older build's from-png is timed in the same run. Nothing passes or fails.
#
#   bench/pic_speed.sh [BUILD_DIR [OLD_BUILD_DIR]]
#
# BUILD_DIR (default build/) holds pentra2-pic, photo_png and colour_error;
# OLD_BUILD_DIR needs only pentra2-pic. ROUNDS (default 5) rounds of each;
# SIDES (default "2000 4000") the images' widths and heights.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
old=${2:+$(cd "$2" && pwd)}
rounds=${ROUNDS:-5}
read -ra sides <<<"${SIDES:-2000 4000}"
for program in "$build/pentra2-pic" "$build/photo_png" "$build/colour_error" ${old:+"$old/pentra2-pic"}; do
  [[ -x $program ]] || { echo "pic_speed: $program is missing" >&2; exit 1; }
done
magick=""
if convert -version 2>/dev/null | grep -q '^Version: ImageMagick'; then
  magick=convert
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/pentra2-pic" palette "$work/palette.png" >/dev/null

# seconds COMMAND...: the median wall time of the rounds, in seconds.
seconds() {
  local times=() start end
  for ((round = 0; round < rounds; round++)); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>"$work/err.txt" || { echo "pic_speed: $* failed: $(cat "$work/err.txt")" >&2; exit 1; }
    end=$(date +%s%N)
    times+=("$(((end - start) / 1000000))")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{t[NR] = $1} END {printf "%.2f", t[int((NR + 1) / 2)] / 1000}'
}

# error OUT.PIC|OUT.png: the mean colour error of in.png's conversion.
error() {
  local out=$1
  if [[ $out == *.PIC ]]; then
    "$build/pentra2-pic" to-png "$out" "$work/shown.png" --force >/dev/null
    out=$work/shown.png
  fi
  "$build/colour_error" "$work/in.png" "$out"
}

declare -A cell
for side in "${sides[@]}"; do
  "$build/photo_png" "$side" "$work/in.png"
  # The no-search reference: the plain conversion as an indexed PNG with
  # the default palette, which from-png keeps as it is.
  "$build/pentra2-pic" from-png "$work/in.png" "$work/REF.PIC" 2>/dev/null
  "$build/pentra2-pic" to-png "$work/REF.PIC" "$work/reference.png" >/dev/null
  for version in ${old:+old} new; do
    pic=$build/pentra2-pic
    [[ $version == old ]] && pic=$old/pentra2-pic
    cell[dither $version $side]=$(seconds "$pic" from-png "$work/in.png" "$work/$version-D.PIC" --dither --force)
    cell[plain $version $side]=$(seconds "$pic" from-png "$work/in.png" "$work/$version-P.PIC" --force)
  done
  cell[reference $side]=$(seconds "$build/pentra2-pic" from-png "$work/reference.png" "$work/R.PIC" --force)
  cell[error dither $side]=$(error "$work/new-D.PIC")
  cell[error plain $side]=$(error "$work/new-P.PIC")
  if [[ -n $old ]]; then
    cmp -s "$work/old-D.PIC" "$work/new-D.PIC" && cmp -s "$work/old-P.PIC" "$work/new-P.PIC" &&
      cell[same $side]=yes || cell[same $side]=NO
  fi
  if [[ -n $magick ]]; then
    cell[magick $side]=$(seconds "$magick" "$work/in.png" -dither FloydSteinberg -remap "$work/palette.png" "$work/magick.png")
    cell[error magick $side]=$(error "$work/magick.png")
  fi
  rm -f "$work"/*.PIC "$work"/*.png.tmp "$work/in.png" "$work/reference.png" "$work/magick.png" "$work/shown.png"
done

# row NAME KEY...: "| NAME | value of each side |", the value cell[KEY SIDE].
row() {
  local name=$1 key=$2 line
  line="| $name |"
  for side in "${sides[@]}"; do line+=" ${cell[$key $side]:-} |"; done
  echo "$line"
}
# ratio NAME KEY KEY: "| NAME | the first over the second, each side |".
ratio() {
  local name=$1 line
  line="| $name |"
  for side in "${sides[@]}"; do
    line+=" $(awk -v a="${cell[$2 $side]}" -v b="${cell[$3 $side]}" 'BEGIN {printf "%.2fx", a / b}') |"
  done
  echo "$line"
}

echo "pentra2-pic from-png of photo-like RGB PNGs, median of $rounds rounds, in seconds:"
echo
header="| |"
rule="|---|"
for side in "${sides[@]}"; do
  header+=" ${side}x$side |"
  rule+="---|"
done
echo "$header"
echo "$rule"
[[ -n $old ]] && row "from-png --dither, before ($old)" "dither old"
row "from-png --dither" "dither new"
if [[ -n $magick ]]; then
  row "ImageMagick convert -dither FloydSteinberg -remap palette.png" magick
  ratio "from-png --dither / ImageMagick" "dither new" magick
fi
[[ -n $old ]] && row "from-png plain, before" "plain old"
row "from-png plain" "plain new"
row "from-png of the same image in the default palette (no colour search)" reference
ratio "from-png plain / no colour search" "plain new" reference
[[ -n $old ]] && row "outputs the same before and after" same
row "mean colour error, from-png --dither" "error dither"
[[ -n $magick ]] && row "mean colour error, ImageMagick" "error magick"
row "mean colour error, from-png plain" "error plain"
echo
[[ -z $magick ]] && echo "ImageMagick's convert is missing (apt-get install imagemagick): its rows are left out."
echo "The mean colour error is the distance in 8-bit RGB between each input pixel and the output's colour, averaged."
