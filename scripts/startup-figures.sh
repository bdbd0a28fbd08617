#!/usr/bin/env bash
# Start-up figures: how long the game takes from the start of its process to
# the first frame of the splash on screen, set against the barest FLTK + GL
# window (bench/bare_window.cpp) on the same X server; and how long the switch
# from the splash to the main menu holds the frames back.
#
#   scripts/startup-figures.sh [ROUNDS] [BUILD_FOLDER]
#
# Both programs run under an Xvfb of the script's own, one after the other in
# every round (the order alternating), each started by exec from a shell that
# notes the wall clock just before; each writes the wall-clock time of its
# first swap on stderr (the game when SNAPMAW_STARTUP_TIMES is set). The game
# runs as the player's window with --mute until its menu has shown, then is
# asked to quit. Prints every round, then the medians and their ratio.
# ROUNDS defaults to 9; BUILD_FOLDER to build-bench (made here, Release).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

rounds="${1:-9}"
build="${2:-build-bench}"
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [ROUNDS] [BUILD_FOLDER]" >&2; exit 2; }

bash scripts/setup.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake --preset bench -B "$build" "${launcher[@]}" >/dev/null
fi
grep -q '^SNAPMAW_BENCH:BOOL=ON' "$build/CMakeCache.txt" || cmake "$build" -DSNAPMAW_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target snapmaw bare_window content >/dev/null
game="$build/bin/snapmaw"
bare="$build/bench/bare_window"

source "$(dirname "${BASH_SOURCE[0]}")/own-xvfb.sh"
own_xvfb snapmaw-startup

# Microseconds since the epoch from bash's EPOCHREALTIME ("s.micro").
micro() { local t="${1/./}"; echo $((10#$t)); }

# Waits (up to 60 s) until the log holds the pattern; answers its line.
wait_line() {
  local log="$1" pattern="$2" i
  for ((i = 0; i < 6000; ++i)); do
    if grep -q "$pattern" "$log" 2>/dev/null; then
      grep -m1 "$pattern" "$log"
      return 0
    fi
    if ! kill -0 "$run_pid" 2>/dev/null; then
      grep -q "$pattern" "$log" 2>/dev/null && { grep -m1 "$pattern" "$log"; return 0; }
      echo "the program ended without '$pattern':" >&2
      cat "$log" >&2
      return 1
    fi
    sleep 0.01
  done
  echo "no '$pattern' within 60 s:" >&2
  cat "$log" >&2
  return 1
}

# From a line "... at <us>, processor <us> us": the two numbers.
at_of() { sed -E 's/.* at ([0-9]+).*/\1/' <<<"$1"; }
processor_of() { sed -E 's/.*processor ([0-9]+) us.*/\1/' <<<"$1"; }

# Runs the bare window; answers "wall_us processor_us": microseconds from exec
# to its first swap, and the processor time it had used by then.
run_bare() {
  local log="$tmp/bare.log"
  : >"$log"
  (printf '%s\n' "$EPOCHREALTIME" >"$tmp/start"; exec "$bare" 2>"$log") &
  run_pid=$!
  local line
  line="$(wait_line "$log" 'first frame at')" || exit 1
  wait "$run_pid" 2>/dev/null || true
  run_pid=""
  echo "$(( $(at_of "$line") - $(micro "$(cat "$tmp/start")") )) $(processor_of "$line")"
}

# Runs the game until its menu shows; answers "wall_us processor_us
# switch_us longest_us" (exec to the splash's first swap and the processor
# time used by then; from the splash's end to the menu's first frame; the
# longest frame while the splash was shown).
run_game() {
  local log="$tmp/game.log"
  : >"$log"
  (printf '%s\n' "$EPOCHREALTIME" >"$tmp/start"; export SNAPMAW_STARTUP_TIMES=1; exec "$game" --play --mute 2>"$log") &
  run_pid=$!
  local first menu
  first="$(wait_line "$log" 'first splash frame at')" || exit 1
  menu="$(wait_line "$log" 'first menu frame at')" || exit 1
  kill -TERM "$run_pid" 2>/dev/null || true
  wait "$run_pid" 2>/dev/null || true
  run_pid=""
  local start after longest
  start="$(micro "$(cat "$tmp/start")")"
  after="$(sed -E 's/.*, ([0-9]+) us after.*/\1/' <<<"$menu")"
  longest="$(sed -E 's/.*longest splash frame before: ([0-9]+) us.*/\1/' <<<"$menu")"
  echo "$(( $(at_of "$first") - start )) $(processor_of "$first") $after $longest"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }

# One unmeasured run of each first, so both start from warm file caches.
run_bare >/dev/null
run_game >/dev/null

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
format='%-6s %8s %8s %6s %9s %9s %6s %11s %13s\n'
printf "$format" round "bare ms" "game ms" ratio "bare cpu" "game cpu" ratio "menu after" "longest frame"
: >"$tmp/figures"
for ((r = 1; r <= rounds; ++r)); do
  if ((r % 2)); then
    read -r b bc <<<"$(run_bare)"; read -r g gc s l <<<"$(run_game)"
  else
    read -r g gc s l <<<"$(run_game)"; read -r b bc <<<"$(run_bare)"
  fi
  b="${b:-}" bc="${bc:-}" g="${g:-}" gc="${gc:-}" s="${s:-}" l="${l:-}"
  [ -n "$bc" ] && [ -n "$l" ] || { echo "round $r: a run failed" >&2; exit 1; }
  echo "$b $g $bc $gc $s $l" >>"$tmp/figures"
  printf "$format" "$r" "$(ms "$b")" "$(ms "$g")" "$(ratio "$g" "$b")" "$(ms "$bc")" "$(ms "$gc")" \
    "$(ratio "$gc" "$bc")" "$(ms "$s")" "$(ms "$l")"
done
col() { cut -d' ' -f"$1" "$tmp/figures" | median; }
mb="$(col 1)" mg="$(col 2)" mbc="$(col 3)" mgc="$(col 4)" msw="$(col 5)" ml="$(col 6)"
echo
echo "medians over $rounds rounds (ms; \"cpu\": processor time used by then):"
echo "  first frame, bare FLTK + GL window:       $(ms "$mb")   cpu $(ms "$mbc")"
echo "  first splash frame, game:                 $(ms "$mg")   cpu $(ms "$mgc")"
echo "  game / bare, of the medians:              $(ratio "$mg" "$mb")   cpu $(ratio "$mgc" "$mbc")"
# Each round's two runs met the same load: the median of the rounds' ratios.
rr="$(awk '{ printf "%d\n", 1000 * $2 / $1 }' "$tmp/figures" | median)"
rc="$(awk '{ printf "%d\n", 1000 * $4 / $3 }' "$tmp/figures" | median)"
echo "  game / bare, median of the rounds:        $(ratio "$rr" 1000)   cpu $(ratio "$rc" 1000)"
echo "  splash's end to the menu's first frame:   $(ms "$msw")"
echo "  longest frame while the splash shows:     $(ms "$ml")"
