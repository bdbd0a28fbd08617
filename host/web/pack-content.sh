#!/usr/bin/env bash
# Makes the browser build's content from the desktop build's: the same files,
# smaller where a phone downloads them. The music (res.xml's <music> items)
# becomes MP3, which every browser plays, in mono at 56 kbit/s (enough for a
# phone's speaker); the opaque backdrops (backdrop_*.png) become JPEG at
# quality 85 (the same to the eye, a tenth of the bytes); the models keep the
# digits a picture can show (positions to a hundredth of a unit, about a
# fortieth of a pixel on the phone's screen; normals and texture coordinates
# to a thousandth); the other pictures are recompressed, with a palette
# where that looks the same (shrink-pictures.sh); and the fonts keep the
# characters of Windows-1252 (Latin-1 and its typographic punctuation, more
# than the game's text uses, so that a new text finds its glyphs) and their
# kerning (the "kern" table, which the browser build's rasteriser reads),
# without hinting or the OpenType layout tables, which it does not use. The
# sound effects
# (<sounds>) become Ogg Vorbis under their own names, which the browser
# build decodes at load (its OpenAL takes PCM only), each stream with the
# same serial number, so that the same content makes the same package.
# Usage: pack-content.sh <content folder> <output folder>
set -euo pipefail
source_folder="$1"
target="$2"
for tool in lame oggenc pyftsubset convert identify optipng pngquant; do
  command -v "$tool" >/dev/null || { echo "pack-content.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
rm -rf "$target.new"
cp -r "$source_folder" "$target.new"

music="$(sed -n '/<music>/,/<\/music>/s/.*value="\([^"]*\)".*/\1/p' "$source_folder/res.xml")"
for file in $music; do
  case "$file" in
    *.wav)
      lame --quiet -m m -b 56 "$source_folder/$file" "$target.new/${file%.wav}.mp3"
      rm "$target.new/$file"
      sed -i "/<music>/,/<\/music>/s/value=\"$file\"/value=\"${file%.wav}.mp3\"/" "$target.new/res.xml"
      ;;
  esac
done

sounds="$(sed -n '/<sounds>/,/<\/sounds>/s/.*value="\([^"]*\)".*/\1/p' "$source_folder/res.xml")"
for file in $sounds; do
  case "$file" in
    *.wav) oggenc --quiet --serial 1 -q 4 -o "$target.new/$file" "$source_folder/$file" ;;
  esac
done

for picture in "$target.new"/backdrop_*.png; do
  [ -e "$picture" ] || continue
  [ "$(identify -format '%[opaque]' "$picture")" = true ] || continue
  name="$(basename "$picture")"
  convert "$picture" -quality 85 "${picture%.png}.jpg"
  rm "$picture"
  sed -i "/<textures>/,/<\/textures>/s/value=\"$name\"/value=\"${name%.png}.jpg\"/" "$target.new/res.xml"
done

pictures=("$target.new"/*.png)
if [ -e "${pictures[0]}" ]; then
  bash "$(dirname "${BASH_SOURCE[0]}")/shrink-pictures.sh" "${pictures[@]}"
fi

for model in "$target.new"/*.obj; do
  [ -e "$model" ] || continue
  awk '$1 == "v" { printf "v %.2f %.2f %.2f\n", $2, $3, $4; next }
       $1 == "vn" { printf "vn %.3f %.3f %.3f\n", $2, $3, $4; next }
       $1 == "vt" { printf "vt %.3f %.3f\n", $2, $3; next }
       { print }' "$model" | sed -e 's/-0\.00\b/0.00/g' -e 's/-0\.000\b/0.000/g' > "$model.short"
  mv "$model.short" "$model"
done

# Windows-1252's characters: Latin-1 and those it adds at 0x80 to 0x9F.
windows1252="U+0020-007E,U+00A0-00FF,U+0152-0153,U+0160-0161,U+0178,U+017D-017E,U+0192,U+02C6,U+02DC"
windows1252+=",U+2013-2014,U+2018-201A,U+201C-201E,U+2020-2022,U+2026,U+2030,U+2039-203A,U+20AC,U+2122"
for font in "$target.new"/*.ttf; do
  [ -e "$font" ] || continue
  pyftsubset "$font" --unicodes="$windows1252" --no-hinting --legacy-kern \
    --drop-tables+=GPOS,GSUB,GDEF,MATH,BASE,JSTF,FFTM --output-file="$font.subset" 2>/dev/null
  mv "$font.subset" "$font"
done

rm -rf "$target"
mv "$target.new" "$target"
