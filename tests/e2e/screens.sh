source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# What the end-to-end plays look for and where they touch: reference-screen
# points (the panel shows the 640 x 960 screen one to one) and the colour
# expected there on each screen.

SPLASH=("320 480 blue" "320 100 white")
MENU=("335 600 green" "335 720 blue")
PLAY_BUTTON=(460 600)
OPTIONS_BUTTON=(460 720)
QUIT_BUTTON=(460 840)
# In a game the open jaw fills the middle: the upper jaw's green at the top.
GAME=("320 200 green" "320 300 green")
BITE=("320 290 yellow")
DECISION=("150 640 green" "150 750 orange")
PLAY_AGAIN_BUTTON=(320 640)
RISK_BUTTON=(320 750)
DECISION_MENU_BUTTON=(320 860)
# The three cards stand on the middle line; their backs are green.
CARD_Y=(250 480 710)
CARDS_CLOSED=("360 310 green" "360 540 green" "360 770 green")
OPTION_MULTIPLAYER=(320 490)
OPTIONS_BACK=(320 860)
SELECT_ARROW=(320 480)
TOOTH_POINTS=("451 531" "444 601" "425 694" "413 782" "390 879" "250 879" "227 782" "215 694" "196 601" "189 531")

# Presses the teeth one after another until the jaw snaps; keeps a picture
# after every press as <prefix>_tooth<i>.png. Sets BITE_AFTER to the number
# of presses it took and PRESSED_TEETH to how many safe presses there were.
e2e_play_until_bite() {
  local prefix="$1" i=0 point shot
  BITE_AFTER=0
  for point in "${TOOTH_POINTS[@]}"; do
    read -r x y <<<"$point"
    e2e_tap "$x" "$y"
    sleep 0.7
    shot="$E2E_OUT/${prefix}_tooth$i.png"
    e2e_panel_shot "$shot"
    i=$((i + 1))
    if [ "$(e2e_colour "$shot" 320 290)" = yellow ]; then
      BITE_AFTER=$i
      echo "the jaw snapped at press $i"
      return 0
    fi
    [ -n "${AFTER_PRESS:-}" ] && "$AFTER_PRESS" "$shot" "$i"
  done
  e2e_fail "ten presses and no bite"
}

# The shell game from its start: the faces show, the cards close and are
# shuffled, a card is picked, and the faces open on the result.
e2e_play_shell_game() {
  local prefix="$1"
  e2e_expect_screen "${prefix}_cards_closed" 15 "${CARDS_CLOSED[@]}"
  # The cards take a tap only once the shuffle is over: tap the middle one
  # until the faces open again.
  local deadline=$((SECONDS + 30)) shot="$E2E_OUT/${prefix}_result.png" y dy n=0
  while true; do
    e2e_tap 320 480
    sleep 0.5
    n=$((n + 1))
    e2e_panel_shot "$shot"
    cp "$shot" "$E2E_OUT/${prefix}_pick$n.png"
    for y in "${CARD_Y[@]}"; do
      for dy in -60 0 60; do
        if [ "$(e2e_colour "$shot" 320 $((y + dy)))" = yellow ]; then
          echo "a card was picked and the golden card shows at y $y"
          return 0
        fi
      done
    done
    [ "$SECONDS" -ge "$deadline" ] && e2e_fail "no result of the shell game"
  done
}

# Waits for the program to end by itself and checks that it ended well.
e2e_wait_for_exit() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$SNAPMAW_PID" 2>/dev/null; do
    [ "$SECONDS" -ge "$deadline" ] && e2e_fail "snapmaw did not end after quit"
    sleep 0.2
  done
  local status=0
  wait "$SNAPMAW_PID" || status=$?
  SNAPMAW_PID=""
  [ "$status" -eq 0 ] || e2e_fail "snapmaw ended with exit code $status"
  echo "snapmaw ended with exit code 0"
}

OPTIONS_MULTIPLAYER_OFF=("500 470 other" "510 370 green")
OPTIONS_MULTIPLAYER_ON=("500 470 green" "510 370 green")
# The arrow's golden hub in the middle of the seating circle (the arrow
# itself points anywhere), and the dark band of instructions at the bottom.
SELECT=("320 480 yellow" "30 860 other" "610 850 dark")

# Starts a play: a clean output folder, a program folder of its own with the
# given settings, and the program (stopped when the script ends).
e2e_start_play() {
  E2E_OUT="$2"
  rm -rf "$E2E_OUT"
  mkdir -p "$E2E_OUT"
  trap e2e_stop EXIT
  e2e_app "$1" "$3"
  e2e_start "$E2E_APP/snapmaw"
}
