#!/usr/bin/env bash
# Three players: the multi-player switch is turned on in the options, three
# chips are dragged into the circle, the arrow picks who starts, and the
# game is played until the bite while the turn passes from chip to chip.
# Usage: play_multi.sh <snapmaw binary> <output folder>
set -euo pipefail
source "$(dirname "$0")/screens.sh"
# Multi-player off, keeping the players on.
e2e_start_play "$1" "$2" "$(e2e_settings 0 1)"

e2e_expect_screen multi_01_menu 120 "${MENU[@]}"
e2e_tap_to multi_02_options 120 "${OPTIONS_BUTTON[@]}" OPTIONS_MULTIPLAYER_OFF
e2e_tap_to multi_03_multiplayer_on 120 "${OPTION_MULTIPLAYER[@]}" OPTIONS_MULTIPLAYER_ON
e2e_tap_to multi_04_menu 120 "${OPTIONS_BACK[@]}" MENU
e2e_tap_to multi_05_select 120 "${PLAY_BUTTON[@]}" SELECT

# The blue, purple and orange chips (0, 2, 3 in the row) into the circle,
# each held until the panel shows it where it was dragged.
panel_shows() {
  local shot="$E2E_OUT/multi_06_drag.png"
  e2e_panel_shot "$shot"
  e2e_picture_shows "$shot" "$@"
}
e2e_drag 50 58 320 200 "the blue chip to follow the drag" 120 panel_shows "345 200 blue"
e2e_drag 204 58 560 600 "the purple chip to follow the drag" 120 panel_shows "585 600 purple"
e2e_drag 281 106 120 700 "the orange chip to follow the drag" 120 panel_shows "145 700 orange"
e2e_expect_screen multi_06_seated 120 "345 200 blue" "585 600 purple" "145 700 orange"
# Spin the arrow, then brake it with a touch away from the chips.
e2e_tap "${SELECT_ARROW[@]}"
e2e_panel_shot "$E2E_OUT/multi_07_spinning.png"
e2e_tap 600 900
# A braked arrow stops at once; a free one turns for 18 s of game time, which
# on a busy machine is minutes.
e2e_expect_screen multi_08_game 300 "${GAME[@]}"

# The chip of the player whose turn it is shows in the middle.
chip_colour() {
  local shot="$1" colour votes
  votes="$(e2e_colours "$shot" "345 500" "295 500" "320 525" "320 475")"
  for colour in blue purple orange; do
    if [ "$(grep -c "^$colour\$" <<<"$votes")" -ge 2 ]; then echo "$colour"; return; fi
  done
  echo none
}
# The first turn: whichever chip shows in the middle.
first_turn_shows() {
  local shot="$E2E_OUT/multi_turn_${game}_0.png"
  e2e_panel_shot "$shot"
  TURN="$(chip_colour "$shot")"
  [ "$TURN" != none ]
}
# After a safe press the turn passes: another chip shows in the middle. A
# press that bit shows the jaw shut instead (returns 1).
TURN_WAIT=120
record_turn() {
  local shot="$E2E_OUT/multi_turn_${game}_$1.png" previous="${TURNS[${#TURNS[@]} - 1]}"
  local deadline=$((SECONDS + TURN_WAIT)) colour
  while true; do
    e2e_panel_shot "$shot"
    e2e_bitten "$shot" && return 1
    colour="$(chip_colour "$shot")"
    if [ "$colour" != none ] && [ "$colour" != "$previous" ]; then
      TURNS+=("$colour")
      return 0
    fi
    [ "$SECONDS" -lt "$deadline" ] ||
      e2e_fail "waited $TURN_WAIT s for the turn to pass from $previous after press $1 (turns so far: ${TURNS[*]})"
  done
}
for game in 1 2 3 4; do
  e2e_wait "the first player's chip in the middle of game $game" 120 first_turn_shows
  TURNS=("$TURN")
  AFTER_PRESS=record_turn
  e2e_play_until_bite "multi_game$game"
  AFTER_PRESS=""
  echo "turns of game $game: ${TURNS[*]}"
  [ "${#TURNS[@]}" -ge 3 ] && break
  # Too short to see the turn pass twice: another game with the same players.
  e2e_expect_screen "multi_game${game}_decision" 120 "${DECISION[@]}"
  e2e_tap_to "multi_game$((game + 1))" 120 "${PLAY_AGAIN_BUTTON[@]}" GAME
done
[ "${#TURNS[@]}" -ge 3 ] || e2e_fail "four games ended too soon to watch the turns: ${TURNS[*]}"

# Every turn shows one of the three chips, each safe press passes the turn
# on, and the turns go round all three.
distinct=$(printf '%s\n' "${TURNS[@]}" | sort -u | wc -l)
[ "$distinct" -eq 3 ] || e2e_fail "the turn did not go round the three chips: ${TURNS[*]}"
e2e_expect_screen multi_09_decision 120 "${DECISION[@]}"
# A second after the decision came, the loser's chip shows large in its
# middle: the chip whose turn it was when the jaw snapped.
loser="${TURNS[${#TURNS[@]} - 1]}"
loser_shows() {
  local shot="$E2E_OUT/multi_10_loser.png" votes
  e2e_panel_shot "$shot"
  votes="$(e2e_colours "$shot" "365 470" "275 470" "320 515" "320 425")"
  [ "$(grep -c "^$loser\$" <<<"$votes")" -ge 2 ]
}
e2e_wait "the loser's $loser chip on the decision screen" 120 loser_shows
echo "the decision shows the $loser chip"
echo "1 passed, 0 failed"
