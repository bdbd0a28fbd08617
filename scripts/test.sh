#!/usr/bin/env bash
# Sets up a fresh machine, builds Snapmaw and runs every test:
#   1. the unit tests built with AddressSanitizer and UndefinedBehaviorSanitizer
#      (their own build folder); any finding fails the run;
#   2. the whole suite on the normal build, ending with CTest's summary.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/setup.sh
jobs="$(nproc 2>/dev/null || echo 2)"

echo "== Sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSNAPMAW_SANITIZE=ON -DSNAPMAW_WERROR=ON >/dev/null
cmake --build build-sanitize -j "$jobs" --target unit_tests
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-sanitize --output-on-failure -L unit -j "$jobs"

echo "== Build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNAPMAW_TESTS=ON -DSNAPMAW_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --no-label-summary -j "$jobs"
