#!/usr/bin/env bash
# Makes the browser build's content from the desktop build's: the same files,
# smaller where a phone downloads them. The music (res.xml's <music> items)
# becomes MP3, which every browser plays, and the fonts keep only the
# characters the game's text can show (U+0020 to U+07FF), without hinting,
# which the browser build's rasteriser does not use. The sound effects
# (<sounds>) become Ogg Vorbis under their own names, which the browser
# build decodes at load (its OpenAL takes PCM only).
# Usage: pack-content.sh <content folder> <output folder>
set -euo pipefail
source_folder="$1"
target="$2"
for tool in lame oggenc pyftsubset; do
  command -v "$tool" >/dev/null || { echo "pack-content.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
rm -rf "$target.new"
cp -r "$source_folder" "$target.new"

music="$(sed -n '/<music>/,/<\/music>/s/.*value="\([^"]*\)".*/\1/p' "$source_folder/res.xml")"
for file in $music; do
  case "$file" in
    *.wav)
      lame --quiet -V 6 "$source_folder/$file" "$target.new/${file%.wav}.mp3"
      rm "$target.new/$file"
      sed -i "/<music>/,/<\/music>/s/value=\"$file\"/value=\"${file%.wav}.mp3\"/" "$target.new/res.xml"
      ;;
  esac
done

sounds="$(sed -n '/<sounds>/,/<\/sounds>/s/.*value="\([^"]*\)".*/\1/p' "$source_folder/res.xml")"
for file in $sounds; do
  case "$file" in
    *.wav) oggenc --quiet -q 4 -o "$target.new/$file" "$source_folder/$file" ;;
  esac
done

for font in "$target.new"/*.ttf; do
  [ -e "$font" ] || continue
  pyftsubset "$font" --unicodes=U+0020-07FF --no-hinting --output-file="$font.subset" 2>/dev/null
  mv "$font.subset" "$font"
done

rm -rf "$target"
mv "$target.new" "$target"
