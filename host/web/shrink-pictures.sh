#!/usr/bin/env bash
# Makes PNG pictures smaller for the download, in place, keeping them the same
# to the eye. Each picture is first recompressed without loss (optipng); then
# a version with a palette of at most 256 colours, dithered (pngquant), takes
# its place only where it is smaller and differs from the original by no
# more than the eye can see: its peak signal-to-noise ratio, against the
# original laid over black and over white (what shows through a picture's
# transparent parts), is at least MIN_PSNR dB on both. Pictures that a
# palette would change more keep the lossless version.
# Usage: shrink-pictures.sh <picture.png> ...
set -euo pipefail
MIN_PSNR=40
for tool in optipng pngquant compare convert; do
  command -v "$tool" >/dev/null || { echo "shrink-pictures.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The PSNR of picture $2 against $1, both laid over colour $3: a number, or
# "inf" when they are the same.
psnr() {
  convert "$1" -background "$3" -flatten "PNG24:$work/a.png"
  convert "$2" -background "$3" -flatten "PNG24:$work/b.png"
  # compare exits 1 when the pictures differ; the measure is on stderr.
  compare -metric PSNR "$work/a.png" "$work/b.png" null: 2>&1 >/dev/null | sed 's/ .*//' || true
}

for picture in "$@"; do
  lossless="$work/lossless.png"
  rm -f "$lossless"
  optipng -quiet -o2 -strip all -out "$lossless" "$picture"
  if [ "$(stat -c %s "$lossless")" -ge "$(stat -c %s "$picture")" ]; then
    cp "$picture" "$lossless"
  fi
  best="$lossless"
  quantized="$work/quantized.png"
  rm -f "$quantized"
  if pngquant --speed 1 --strip --force --output "$quantized" 256 -- "$picture" 2>/dev/null; then
    optipng -quiet -o2 "$quantized"
    if [ "$(stat -c %s "$quantized")" -lt "$(stat -c %s "$lossless")" ]; then
      close=true
      for background in black white; do
        value="$(psnr "$picture" "$quantized" "$background")"
        if [ "$value" != inf ] && ! awk -v v="$value" -v min="$MIN_PSNR" 'BEGIN { exit !(v + 0 >= min) }'; then
          close=false
        fi
      done
      if [ "$close" = true ]; then
        best="$quantized"
      fi
    fi
  fi
  cp "$best" "$picture"
done
