#!/usr/bin/env bash
# Runs the tests that CTest selects N times in a row, while a load of its own
# keeps every core busy, and reports every failure: a test that fails now and
# then is a fault to find, and this is how to find it.
# Usage: scripts/repeat-test.sh NAME N [build folder, default: build]
#        scripts/repeat-test.sh -L LABEL N [build folder]
# NAME is a regular expression of test names (ctest -R), for example
# 'HeldOpenPixels' or '^gl\.'; -L selects by label (unit, content, e2e...).
# The build folder must be configured with the tests on; it is brought up to
# date first. Each round's CTest output, and the output folder of every failed
# end-to-end test, is kept in <build>/repeat-test/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
usage="usage: repeat-test.sh NAME N [build folder] | repeat-test.sh -L LABEL N [build folder]"
select=(-R)
if [ "${1:-}" = "-L" ]; then
  select=(-L)
  shift
fi
pattern="${1:?$usage}"
rounds="${2:?$usage}"
build="${3:-$root/build}"
select+=("$pattern")
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "N must be a positive number, not '$rounds'" >&2; exit 2; }
[ -f "$build/CTestTestfile.cmake" ] || { echo "$build is not a configured build folder" >&2; exit 2; }

cmake --build "$build" -j "$(nproc)"
listed="$(ctest --test-dir "$build" -N "${select[@]}" | sed -n 's/^Total Tests: *//p')"
[ "${listed:-0}" -gt 0 ] || { echo "no test matches ${select[*]}" >&2; exit 2; }

logs="$build/repeat-test"
rm -rf "$logs"
mkdir -p "$logs"

# The load: one busy loop per core, stopped by their ids when this ends.
load=()
stop_load() {
  local pid
  for pid in "${load[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap stop_load EXIT
for _ in $(seq "$(nproc)"); do
  sh -c 'while :; do :; done' &
  load+=("$!")
done
echo "load: ${#load[@]} busy loops; $listed tests (${select[*]}), $rounds rounds"

failed_rounds=0
failed_runs=0
runs=0
failures=()
start=$SECONDS
for round in $(seq "$rounds"); do
  log="$logs/round-$round.log"
  round_start=$SECONDS
  status=0
  ctest --test-dir "$build" "${select[@]}" -j2 --output-on-failure >"$log" 2>&1 || status=$?
  total="$(sed -n 's/.*tests passed, [0-9]* tests failed out of \([0-9]*\)$/\1/p' "$log")"
  runs=$((runs + ${total:-0}))
  names=$(sed -n '/The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \([^ ]*\) .*/\1/p' "$log" | tr '\n' ' ')
  if [ "$status" -ne 0 ]; then
    failed_rounds=$((failed_rounds + 1))
    count=$(wc -w <<<"$names")
    [ "$count" -gt 0 ] || count=1
    failed_runs=$((failed_runs + count))
    # The next round starts the end-to-end tests' output folders afresh: keep these.
    for name in $names; do
      [ -d "$build/e2e/${name#e2e.}" ] && cp -r "$build/e2e/${name#e2e.}" "$logs/round-$round-${name#e2e.}"
    done
    failures+=("round $round: ${names:-ctest ended with status $status} ($log)")
    echo "round $round: FAILED ${names:-(ctest status $status)} in $((SECONDS - round_start)) s"
  else
    echo "round $round: ${total:-?} tests passed in $((SECONDS - round_start)) s"
  fi
done

echo "== repeat-test: $rounds rounds, $runs test runs, $failed_runs failed runs in $failed_rounds rounds, $((SECONDS - start)) s"
for line in "${failures[@]}"; do
  echo "  $line"
done
[ "$failed_rounds" -eq 0 ]
