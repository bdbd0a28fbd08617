#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds each (by hand, not in
# CI) and reports per target: executions, coverage (from the seeds alone and at
# the end), corpus growth and findings.
# Usage: scripts/fuzz-long.sh SECONDS [TARGET...]
# New inputs and findings stay under build-fuzz/long/<target>/ for a look; the
# seed corpus in the tree is never changed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

seconds="${1:-}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz-long.sh SECONDS [TARGET...]" >&2
  exit 2
fi
shift
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for file in tests/fuzz/fuzz_*.cpp; do
    name="$(basename "$file" .cpp)"
    targets+=("${name#fuzz_}")
  done
fi

bash scripts/setup.sh
jobs="$(nproc 2>/dev/null || echo 2)"
cmake --preset fuzz >/dev/null
build_targets=()
for target in "${targets[@]}"; do build_targets+=("fuzz_$target"); done
cmake --build build-fuzz -j "$jobs" --target "${build_targets[@]}"

summary=()
found=0
for target in "${targets[@]}"; do
  out="build-fuzz/long/$target"
  rm -rf "$out"
  mkdir -p "$out/corpus" "$out/findings"
  seeds="$(find "tests/fuzz/corpus/$target" -type f | wc -l)"
  echo "== fuzz_$target for ${seconds}s ($seeds seeds)"
  # In one process (the GL targets pay for their context once); a finding ends
  # that target's run and is kept.
  status=0
  # Any one allocation of 256 MB or more is a finding (an allocation bomb).
  build-fuzz/tests/fuzz/fuzz_$target -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=4096 -malloc_limit_mb=256 -print_final_stats=1 \
    -artifact_prefix="$out/findings/" "$out/corpus" "tests/fuzz/corpus/$target" >"$out/log" 2>&1 || status=$?
  # libFuzzer's last status lines: "#N ... cov: C ft: F corp: K/..." and the final stats.
  executions="$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$out/log" | tail -n 1 | grep -Eo '[0-9]+$' || true)"
  if [ -z "$executions" ]; then
    executions="$(grep -Eo '^#[0-9]+' "$out/log" | tail -n 1 | tr -d '#' || true)"
  fi
  coverage="$(grep -Eo 'cov: [0-9]+' "$out/log" | tail -n 1 | grep -Eo '[0-9]+' || true)"
  seeded="$(grep -E 'INITED' "$out/log" | grep -Eo 'cov: [0-9]+' | head -n 1 | grep -Eo '[0-9]+' || true)"
  features="$(grep -Eo 'ft: [0-9]+' "$out/log" | tail -n 1 | grep -Eo '[0-9]+' || true)"
  corpus="$(find "$out/corpus" -type f | wc -l)"
  findings="$(find "$out/findings" -type f | wc -l)"
  [ "$findings" -gt 0 ] && found=1
  line="fuzz_$target: ${executions:-?} executions, coverage ${coverage:-?} edges (${seeded:-?} from the seeds; ${features:-?} features), $corpus new inputs, $findings findings"
  [ "$status" -ne 0 ] && [ "$findings" -eq 0 ] && line="$line (libFuzzer ended with status $status; see $out/log)"
  echo "$line"
  summary+=("$line")
done

echo "== Summary (${seconds}s per target)"
printf '%s\n' "${summary[@]}"
if [ "$found" -ne 0 ]; then
  echo "findings are in build-fuzz/long/<target>/findings/"
  exit 1
fi
