#!/usr/bin/env bash
# Checks that every engine folder includes only folders on its own floor or below:
#   core < data < graphics, audio < layout, particles < app
# Folders on the same floor may not include each other either, except a folder itself.
# The engine never includes game/ or host/; game/ never includes host/.
# Prints each offending include as file:line and exits 1 when there is one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

floor() {
  case "$1" in
    core) echo 0 ;;
    data) echo 1 ;;
    graphics|audio) echo 2 ;;
    layout|particles) echo 3 ;;
    app) echo 4 ;;
    *) echo 99 ;;
  esac
}

status=0
report() {
  echo "$1: $2" >&2
  status=1
}

while IFS= read -r line; do
  file="${line%%:*}"
  rest="${line#*:}"
  lineno="${rest%%:*}"
  target="$(sed -E 's/.*#include[[:space:]]*"([^"]+)".*/\1/' <<<"${rest#*:}")"
  from="$(cut -d/ -f2 <<<"$file")"
  case "$target" in
    game/*|host/*) report "$file:$lineno" "the engine includes $target" ;;
    engine/*)
      to="$(cut -d/ -f2 <<<"$target")"
      [ "$to" = "$from" ] && continue
      if [ "$(floor "$to")" -ge "$(floor "$from")" ]; then
        report "$file:$lineno" "engine/$from includes engine/$to, which is not below it"
      fi
      ;;
  esac
done < <(grep -rn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' engine)

while IFS= read -r line; do
  report "${line%:*}" "the game includes the host"
done < <(grep -rn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"host/' game | cut -d: -f1,2)

if [ "$status" -eq 0 ]; then
  echo "engine layers: every include looks down"
fi
exit "$status"
