#!/usr/bin/env bash
# Sets up a fresh machine, builds Snapmaw and runs every test:
#   1. the unit tests built with AddressSanitizer and UndefinedBehaviorSanitizer
#      (their own build folder); any finding fails the run;
#   2. the fuzz targets (clang, libFuzzer) for a short, fixed number of runs
#      on their seed corpus; any finding fails the run;
#   3. the whole suite on the normal build, the browser version played in a
#      headless chromium among it, ending with CTest's summary.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/setup.sh
jobs="$(nproc 2>/dev/null || echo 2)"

echo "== Sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake --preset sanitize >/dev/null
cmake --build build-sanitize -j "$jobs" --target unit_tests game_tests
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-sanitize --output-on-failure -L unit -j "$jobs"

echo "== Fuzz targets"
cmake --preset fuzz >/dev/null
# Each target with its run count: the GL-backed ones are slower per run.
fuzz_runs=(data_readers:20000 sound_load:20000 model_load:20000 texture_load:4000 font_load:400 particle_load:3000 layout_load:5000
  stb_font:2000 stb_image:20000)
targets=()
for entry in "${fuzz_runs[@]}"; do targets+=("fuzz_${entry%%:*}"); done
cmake --build build-fuzz -j "$jobs" --target "${targets[@]}"
for entry in "${fuzz_runs[@]}"; do
  target="${entry%%:*}"
  runs="${entry##*:}"
  scratch="$(mktemp -d)"
  # New inputs go to the scratch folder; the seed corpus in the tree stays as it is.
  # A finding is kept under build-fuzz/ and fails the run. Any one allocation
  # of 256 MB or more is a finding too: no file may make the game take that.
  if ! build-fuzz/tests/fuzz/fuzz_$target -runs="$runs" -max_len=8192 -seed=1 -malloc_limit_mb=256 \
      -artifact_prefix=build-fuzz/ "$scratch" "tests/fuzz/corpus/$target" >"$scratch.log" 2>&1; then
    cat "$scratch.log"
    echo "fuzz_$target found a fault"
    exit 1
  fi
  echo "fuzz_$target: $(tail -n 1 "$scratch.log")"
  rm -rf "$scratch" "$scratch.log"
done

echo "== Build and test"
cmake --preset default >/dev/null
cmake --build build -j "$jobs"
echo "== Browser build (played by the test e2e.web)"
bash scripts/build-web.sh
ctest --test-dir build --output-on-failure --no-label-summary -j "$jobs"
