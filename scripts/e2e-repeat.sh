#!/usr/bin/env bash
# Runs the end-to-end tests N times in a row, two at a time, while a load of
# its own keeps every core busy, and reports every failure (see
# scripts/repeat-test.sh, which does the work).
# Usage: scripts/e2e-repeat.sh N [build folder, default: build]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exec bash "$root/scripts/repeat-test.sh" -L e2e "${1:?usage: e2e-repeat.sh N [build folder]}" "${2:-$root/build}"
