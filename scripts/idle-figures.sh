#!/usr/bin/env bash
# What the game costs while it idles on its main menu, on the desktop: the
# processor time of the real snapmaw (every thread of it, llvmpipe's
# included) and of the X server it draws to, over a fixed stretch of wall
# time once the menu has settled; for two builds in one run, so that their
# ratio is measured under the same load.
#
#   scripts/idle-figures.sh OLD_SNAPMAW NEW_SNAPMAW [ROUNDS] [SECONDS]
#
# Each round runs both programs one after the other (the order alternating)
# as the player's window with --mute on an Xvfb of the script's own; the
# figure is (utime + stime) from /proc/PID/stat over SECONDS (default 20)
# wall seconds, starting 4 s after the menu's first frame. Prints every
# round, then the medians and the ratio new / old. ROUNDS defaults to 3.
# Not a test: the figures depend on the machine and its load.
set -euo pipefail

old="${1:-}"
new="${2:-}"
rounds="${3:-3}"
seconds="${4:-20}"
if [ ! -x "$old" ] || [ ! -x "$new" ] || ! [[ "$rounds" =~ ^[1-9][0-9]*$ ]] || ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 OLD_SNAPMAW NEW_SNAPMAW [ROUNDS] [SECONDS]" >&2
  exit 2
fi

source "$(dirname "${BASH_SOURCE[0]}")/own-xvfb.sh"
own_xvfb snapmaw-idle
# A settings folder of the script's own: both programs start alike.
export XDG_DATA_HOME="$tmp/data"
ticks="$(getconf CLK_TCK)"

# Processor ticks (user + system) a process has used so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Runs one program until its menu has idled SECONDS; answers "game_ms
# server_ms": the processor time of the game and of the X server meanwhile.
run() {
  local program="$1" log="$tmp/game.log" i
  : >"$log"
  SNAPMAW_STARTUP_TIMES=1 ALSOFT_DRIVERS=null "$program" --play --mute 2>"$log" &
  run_pid=$!
  for ((i = 0; i < 6000; ++i)); do
    grep -q 'first menu frame' "$log" && break
    kill -0 "$run_pid" 2>/dev/null || { echo "$program ended early:" >&2; cat "$log" >&2; exit 1; }
    sleep 0.01
  done
  grep -q 'first menu frame' "$log" || { echo "$program showed no menu within 60 s" >&2; exit 1; }
  # The buttons slide in and the title settles.
  sleep 4
  local g0 s0 g1 s1
  g0="$(cpu_ticks "$run_pid")" s0="$(cpu_ticks "$xvfb_pid")"
  sleep "$seconds"
  g1="$(cpu_ticks "$run_pid")" s1="$(cpu_ticks "$xvfb_pid")"
  kill -TERM "$run_pid" 2>/dev/null || true
  wait "$run_pid" 2>/dev/null || true
  run_pid=""
  echo "$(((g1 - g0) * 1000 / ticks)) $(((s1 - s0) * 1000 / ticks))"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
share() { awk -v ms="$1" -v s="$seconds" 'BEGIN { printf "%.1f %%", ms / (10 * s) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

format='%-6s %14s %14s %14s %14s\n'
printf "$format" round "old game" "new game" "old X server" "new X server"
: >"$tmp/figures"
for ((r = 1; r <= rounds; ++r)); do
  if ((r % 2)); then
    read -r og os <<<"$(run "$old")"; read -r ng ns <<<"$(run "$new")"
  else
    read -r ng ns <<<"$(run "$new")"; read -r og os <<<"$(run "$old")"
  fi
  echo "$og $ng $os $ns" >>"$tmp/figures"
  printf "$format" "$r" "$(share "$og")" "$(share "$ng")" "$(share "$os")" "$(share "$ns")"
done
col() { cut -d' ' -f"$1" "$tmp/figures" | median; }
mog="$(col 1)" mng="$(col 2)" mos="$(col 3)" mns="$(col 4)"
echo
echo "medians over $rounds rounds of ${seconds} s on the menu (share of one core):"
echo "  game:            old $(share "$mog"), new $(share "$mng"), new / old $(ratio "$mng" "$mog")"
echo "  X server:        old $(share "$mos"), new $(share "$mns"), new / old $(ratio "$mns" "$mos")"
echo "  game + X server: new / old $(ratio "$((mng + mns))" "$((mog + mos))")"
