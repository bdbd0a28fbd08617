#!/usr/bin/env bash
# Figures of the browser version, measured on this machine (not a test):
#   - the download: index.html, snapmaw.js, snapmaw.wasm and snapmaw.data,
#     each gzip-compressed as a web server sends them;
#   - the time from the page's load to the first frame drawn, in a headless
#     chromium (median of fresh loads);
#   - the game's logic per frame (one manager tick, on the menu and on a game)
#     in the browser against the desktop build's bench/logic_bench.cpp.
#   scripts/web-figures.sh [--no-build]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$(nproc 2>/dev/null || echo 2)"

if [ "${1:-}" != "--no-build" ]; then
  bash scripts/setup.sh
  bash scripts/build-web.sh >/dev/null
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake --preset bench "${launcher[@]}" >/dev/null
  cmake --build build-bench -j "$jobs" --target bench_logic >/dev/null
fi

echo "== Download (gzip -9)"
total=0
for file in index.html snapmaw.js snapmaw.wasm snapmaw.data; do
  raw="$(stat -c %s "build-web/$file")"
  packed="$(gzip -9c "build-web/$file" | wc -c)"
  total=$((total + packed))
  printf '%-14s %10d bytes, %10d gzip-compressed\n' "$file" "$raw" "$packed"
done
awk -v t="$total" 'BEGIN { printf "download       %10d bytes gzip-compressed (%.2f MB)\n", t, t / 1e6 }'

echo "== In chromium (headless, SwiftShader)"
browser="$(node tests/web/figures.js build-web 5 2000)"
echo "$browser"

echo "== On the desktop (bench_logic, the same ticks)"
desktop="$(ALSOFT_DRIVERS=null build-bench/bench/bench_logic --benchmark_format=csv 2>/dev/null | grep -E '^"(menu|game)/')"
for screen in menu game; do
  web_ms="$(awk -v s="${screen}_logic_ms" '$1 == s { print $2 }' <<<"$browser")"
  # CSV: name,iterations,real_time,cpu_time,time_unit,...
  desktop_us="$(awk -F, -v s="$screen" '{ gsub(/"/, "", $1); sub(/\/.*/, "", $1) } $1 == s { print $3 }' <<<"$desktop")"
  awk -v s="$screen" -v w="$web_ms" -v d="$desktop_us" 'BEGIN {
    printf "%-5s logic per frame: browser %.1f us, desktop %.1f us, browser / desktop %.2f\n", s, w * 1000, d, (w * 1000) / d }'
done
