#!/usr/bin/env bash
# Plays the browser build (scripts/build-web.sh makes it) in a headless
# chromium; see play.js, then the content arriving in its order (loading.js,
# its pictures in loading/), then what a phone does to a game (phone.js: a
# lost WebGL context, the bite's buzz, landscape; its pictures in phone/),
# then the installed and offline game and the faults of a phone's network and
# browser (faults.js, its pictures in faults/).
# Skipped (exit 77) when there is no browser build yet.
# Usage: play.sh <web build folder> <output folder>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ ! -f "$1/index.html" ] || [ ! -f "$1/snapmaw.wasm" ]; then
  echo "no browser build in $1: run scripts/build-web.sh first"
  exit 77
fi
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  echo "the test's modules are missing: run scripts/setup.sh (npm ci in tests/web)" >&2
  exit 1
fi
node "$here/play.js" "$1" "$2"
node "$here/loading.js" "$1" "$2/loading"
node "$here/phone.js" "$1" "$2/phone"
exec node "$here/faults.js" "$1" "$2/faults"
