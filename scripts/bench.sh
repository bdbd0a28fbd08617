#!/usr/bin/env bash
# Builds and runs the reader benchmarks (bench/readers_bench.cpp): our XML and
# OBJ readers against pugixml, rapidxml, expat, tinyxml2 and tinyobjloader,
# in interleaved rounds, ending with the ratio ours / best peer per round.
#   scripts/bench.sh [rounds] [extra Google Benchmark flags...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/setup.sh
jobs="$(nproc 2>/dev/null || echo 2)"
rounds="${1:-5}"
shift || true

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake --preset bench "${launcher[@]}" >/dev/null
cmake --build build-bench -j "$jobs" --target bench_readers
build-bench/bench/bench_readers --benchmark_repetitions="$rounds" --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.3 "$@"
