#!/usr/bin/env bash
# Lists the browser build's files with their sizes and SHA-256 hashes: the
# page checks the program and its data against snapmaw-files.json before it
# starts them, and the service worker (sw.js, made from its template here)
# caches exactly these files under a version named by the list's own hash.
# Usage: stamp-files.sh <web build folder> <sw.js template> <file> ...
set -euo pipefail
folder="$1"
template="$2"
shift 2
cd "$folder"

# {"name": {"size": N, "sha256": "..."}, ...} for the given files.
list() {
  local first=1
  printf '{'
  for name in "$@"; do
    [ -f "$name" ] || { echo "stamp-files.sh: $folder/$name is missing" >&2; exit 1; }
    [ "$first" = 1 ] || printf ','
    first=0
    printf '\n  "%s": {"size": %s, "sha256": "%s"}' "$name" "$(stat -c %s "$name")" \
      "$(sha256sum "$name" | cut -d' ' -f1)"
  done
  printf '\n}\n'
}

list "$@" > snapmaw-files.json.new
mv snapmaw-files.json.new snapmaw-files.json
files="$(list "$@" snapmaw-files.json)"
version="$(printf '%s' "$files" | sha256sum | cut -c1-16)"
FILES="$files" VERSION="$version" python3 - "$template" sw.js.new <<'PY'
import os, sys
text = open(sys.argv[1]).read()
text = text.replace('/* FILES */ {}', os.environ['FILES'].strip()).replace('/* VERSION */', os.environ['VERSION'])
open(sys.argv[2], 'w').write(text)
PY
mv sw.js.new sw.js
echo "stamp-files.sh: version $version"
