#!/usr/bin/env bash
# One player plays the whole game through the real window: splash, menu,
# a game pressed tooth by tooth until the bite, the decision, the card
# shuffle, the next game, back to the menu, and quit.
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
e2e_play_until_bite single_09
e2e_expect_screen single_10_decision 120 "${DECISION[@]}"
e2e_tap_to single_11_menu 120 "${DECISION_MENU_BUTTON[@]}" MENU

game_ended() { ! kill -0 "$SNAPMAW_PID" 2>/dev/null; }
e2e_tap_until "the game to end after Quit" 120 "${QUIT_BUTTON[@]}" game_ended
e2e_wait_for_exit 120
settings="$(cat "$E2E_APP/docs/settings.xml")"
echo "settings: $settings"
[[ "$settings" == *'<sound value="1"/>'* && "$settings" == *'<setting1 value="0"/>'* ]] ||
  e2e_fail "docs/settings.xml does not hold the switches: $settings"
echo "1 passed, 0 failed"
