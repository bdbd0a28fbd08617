#!/usr/bin/env bash
# Three players: the multi-player switch is turned on in the options, three
# chips are dragged into the circle, the arrow picks who starts, and the
# game is played until the bite while the turn passes from chip to chip.
# Usage: play_multi.sh <snapmaw binary> <output folder>
set -euo pipefail
source "$(dirname "$0")/screens.sh"
e2e_own_display "$@"
# Multi-player off, keeping the players on.
e2e_start_play "$1" "$2" "$(e2e_settings 0 1)"

e2e_expect_screen multi_01_menu 25 "${MENU[@]}"
e2e_tap "${OPTIONS_BUTTON[@]}"
e2e_expect_screen multi_02_options 10 "${OPTIONS_MULTIPLAYER_OFF[@]}"
e2e_tap "${OPTION_MULTIPLAYER[@]}"
e2e_expect_screen multi_03_multiplayer_on 5 "${OPTIONS_MULTIPLAYER_ON[@]}"
e2e_tap "${OPTIONS_BACK[@]}"
e2e_expect_screen multi_04_menu 10 "${MENU[@]}"
e2e_tap "${PLAY_BUTTON[@]}"
e2e_expect_screen multi_05_select 10 "${SELECT[@]}"

# The blue, purple and orange chips (0, 2, 3 in the row) into the circle.
e2e_drag 50 50 320 200
e2e_drag 204 50 560 600
e2e_drag 281 108 120 700
e2e_expect_screen multi_06_seated 5 "345 200 blue" "585 600 purple" "145 700 orange"
# Spin the arrow, then brake it with a touch away from the chips.
e2e_tap "${SELECT_ARROW[@]}"
sleep 1.5
e2e_panel_shot "$E2E_OUT/multi_07_spinning.png"
e2e_tap 600 900
e2e_expect_screen multi_08_game 10 "${GAME[@]}"

# The chip of the player whose turn it is shows in the middle.
chip_colour() {
  local shot="$1" colour votes=""
  for point in "345 500" "295 500" "320 525" "320 475"; do
    read -r x y <<<"$point"
    votes="$votes $(e2e_colour "$shot" "$x" "$y")"
  done
  for colour in blue purple orange; do
    if [ "$(grep -o "$colour" <<<"$votes" | wc -l)" -ge 2 ]; then echo "$colour"; return; fi
  done
  echo none
}
TURNS=()
record_turn() {
  sleep 0.6
  local shot="$E2E_OUT/multi_turn_${game}_${#TURNS[@]}.png"
  e2e_panel_shot "$shot"
  TURNS+=("$(chip_colour "$shot")")
}
sleep 1.5
for game in 1 2 3 4; do
  TURNS=()
  record_turn
  AFTER_PRESS=record_turn
  e2e_play_until_bite "multi_game$game"
  AFTER_PRESS=""
  echo "turns of game $game: ${TURNS[*]}"
  [ "${#TURNS[@]}" -ge 3 ] && break
  # Too short to see the turn pass twice: another game with the same players.
  e2e_expect_screen "multi_game${game}_decision" 15 "${DECISION[@]}"
  e2e_tap "${PLAY_AGAIN_BUTTON[@]}"
  e2e_expect_screen "multi_game$((game + 1))" 10 "${GAME[@]}"
  sleep 1.5
done
[ "${#TURNS[@]}" -ge 3 ] || e2e_fail "four games ended too soon to watch the turns: ${TURNS[*]}"

# Every turn shows one of the three chips, each safe press passes the turn
# on, and the turns go round all three.
previous=""
for colour in "${TURNS[@]}"; do
  [[ "$colour" =~ ^(blue|purple|orange)$ ]] || e2e_fail "a turn showed no chip: ${TURNS[*]}"
  [ "$colour" != "$previous" ] || e2e_fail "a safe press did not pass the turn: ${TURNS[*]}"
  previous="$colour"
done
distinct=$(printf '%s\n' "${TURNS[@]}" | sort -u | wc -l)
[ "$distinct" -eq 3 ] || e2e_fail "the turn did not go round the three chips: ${TURNS[*]}"
e2e_expect_screen multi_09_decision 15 "${DECISION[@]}"
echo "1 passed, 0 failed"
