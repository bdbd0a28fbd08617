#!/usr/bin/env bash
# Figures of the browser version as a phone meets it, measured on this
# machine (a benchmark, never part of the tests):
#   - the download's size per file and per package (raw, gzip, brotli), as
#     the build prints it;
#   - in a headless chromium as a phone, over "Slow 4G" and "Fast 4G" with
#     the CPU four times slower, medians of cold loads: the first drawn
#     frame, when the menu takes a tap, the bytes before each and in all;
#     the second visit without a network; and a scripted game's frame gaps
#     and touch-to-frame times (tests/web/figures.js);
#   - the game's logic per frame in the browser against the desktop build's
#     bench/logic_bench.cpp (the same ticks).
# One run takes a few minutes.
#   scripts/web-figures.sh [--no-build] [loads]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs=2
build=1
if [ "${1:-}" = "--no-build" ]; then
  build=0
  shift
fi
loads="${1:-5}"

if [ "$build" = 1 ]; then
  bash scripts/setup.sh
  bash scripts/build-web.sh >/dev/null
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake --preset bench "${launcher[@]}" >/dev/null
  cmake --build build-bench -j "$jobs" --target bench_logic >/dev/null
fi

if [ -f build-web/sizes.txt ]; then
  echo "== Download"
  cat build-web/sizes.txt
fi

echo "== In chromium as a phone (headless, SwiftShader)"
browser="$(node tests/web/figures.js build-web "$loads")"
grep -v '_logic_ms ' <<<"$browser"

if [ -x build-bench/bench/bench_logic ]; then
  echo "== On the desktop (bench_logic, the same ticks)"
  desktop="$(ALSOFT_DRIVERS=null build-bench/bench/bench_logic --benchmark_format=csv 2>/dev/null | grep -E '^"(menu|game)/')"
  for screen in menu game; do
    web_ms="$(awk -v s="${screen}_logic_ms" '$1 == s { print $2 }' <<<"$browser")"
    # CSV: name,iterations,real_time,cpu_time,time_unit,...
    desktop_us="$(awk -F, -v s="$screen" '{ gsub(/"/, "", $1); sub(/\/.*/, "", $1) } $1 == s { print $3 }' <<<"$desktop")"
    awk -v s="$screen" -v w="$web_ms" -v d="$desktop_us" 'BEGIN {
      printf "%-5s logic per frame: browser %.1f us, desktop %.1f us, browser / desktop %.2f\n", s, w * 1000, d, (w * 1000) / d }'
  done
fi
