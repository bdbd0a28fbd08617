#!/usr/bin/env bash
# Sets up a fresh machine, builds Snapmaw and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/setup.sh
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNAPMAW_TESTS=OFF -DSNAPMAW_WERROR=OFF >/dev/null
cmake --build build -j "$jobs" --target snapmaw
exec build/bin/snapmaw --play "$@"
