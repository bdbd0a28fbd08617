#!/usr/bin/env bash
# Sets up a fresh machine, builds Snapmaw and starts it; with --web, builds the
# browser version and serves it for a local browser.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/setup.sh

# --web: the browser version, served on this machine for a local browser.
if [ "${1:-}" = "--web" ]; then
  bash scripts/build-web.sh
  port="${SNAPMAW_WEB_PORT:-$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')}"
  echo
  echo "Snapmaw is served at http://127.0.0.1:$port/ (Ctrl+C stops it)."
  echo "To play on a phone, put the files of build-web/ on any static web server (see README.md)."
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
fi

jobs="$(nproc 2>/dev/null || echo 2)"
cmake --preset default >/dev/null
cmake --build build -j "$jobs" --target snapmaw
exec build/bin/snapmaw --play "$@"
