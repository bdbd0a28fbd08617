#!/usr/bin/env bash
# One player plays the whole game through the real window: splash, menu,
# a game pressed tooth by tooth until the bite, the decision, the card
# shuffle, the next game tapped through in a burst, back to the menu, and
# quit.
# Usage: play_single.sh <snapmaw binary> <output folder>
set -euo pipefail
source "$(dirname "$0")/screens.sh"
# Multi-player off, keeping the players on.
e2e_start_play "$1" "$2" "$(e2e_settings 0 1)"

# The splash lasts a few seconds; on a busy machine the first picture may
# come after it, so the menu counts as well.
e2e_expect_any single_01_splash_or_menu 120 SPLASH MENU
e2e_expect_screen single_02_menu 120 "${MENU[@]}"
e2e_tap_to single_03_game 120 "${PLAY_BUTTON[@]}" GAME
e2e_play_until_bite single_04
e2e_expect_screen single_05_decision 120 "${DECISION[@]}"

e2e_tap_to single_06_cards_closed 120 "${RISK_BUTTON[@]}" CARDS_CLOSED
e2e_play_shell_game single_06
# A while after the pick the next game starts by itself.
e2e_expect_screen single_08_next_game 120 "${GAME[@]}"
# A player taps the teeth as fast as they can and goes on after the bite:
# the decision comes up with its buttons where the teeth were, and taps
# that go on in the same rhythm press none of them. The taps at each tooth
# come from one xdotool, its own 80 ms apart: a process started for every
# tap can stall on a busy machine for longer than the decision's calm time,
# and a pause that long is a player who stopped, whose next tap counts.
burst() {
  local panel i=0 x y
  panel="$(e2e_panel)"
  while [ ! -e "$E2E_OUT/burst_stop" ]; do
    read -r x y <<<"${TOOTH_POINTS[$((i % ${#TOOTH_POINTS[@]}))]}"
    xdotool mousemove --window "$panel" "$x" "$y" click --repeat 4 --delay 80 1
    i=$((i + 1))
  done
  echo "$((i * 4)) taps in the burst"
}
rm -f "$E2E_OUT/burst_stop"
burst &
burst_pid=$!
e2e_expect_screen single_09_decision_in_burst 300 "${DECISION[@]}"
sleep 3 # the burst goes on over the decision's buttons
touch "$E2E_OUT/burst_stop"
wait "$burst_pid"
# Had a tap chosen, the screen would have left for a game, the cards or the menu.
sleep 2
e2e_expect_screen single_10_decision 5 "${DECISION[@]}"
e2e_tap_to single_11_menu 120 "${DECISION_MENU_BUTTON[@]}" MENU

game_ended() { ! kill -0 "$SNAPMAW_PID" 2>/dev/null; }
e2e_tap_until "the game to end after Quit" 120 "${QUIT_BUTTON[@]}" game_ended
e2e_wait_for_exit 120
settings="$(cat "$E2E_APP/docs/settings.xml")"
echo "settings: $settings"
[[ "$settings" == *'<sound value="1"/>'* && "$settings" == *'<setting1 value="0"/>'* ]] ||
  e2e_fail "docs/settings.xml does not hold the switches: $settings"
echo "1 passed, 0 failed"
