source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# What the end-to-end plays look for and where they touch: reference-screen
# points (the panel shows the 640 x 960 screen one to one) and the colour
# expected there on each screen.

SPLASH=("320 480 blue" "320 100 white")
MENU=("335 672 green" "335 776 blue")
PLAY_BUTTON=(460 672)
OPTIONS_BUTTON=(460 776)
QUIT_BUTTON=(460 880)
# In a game the open jaw fills the middle: the upper jaw's green at the top
# and the tongue's red below. When the jaw snaps shut, its green covers the
# tongue until the game ends.
GAME=("320 200 green" "320 300 green" "320 700 red")
BITE=("320 700 green" "320 800 green")
BITE_POINTS=("320 700" "320 800")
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
# The teeth's touch points ("x y", teeth 0..9) as the build writes them from
# the crocodile's pose (build/tests/tooth-points.txt unless the test names it).
TOOTH_POINTS_FILE="${SNAPMAW_TOOTH_POINTS:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/tests/tooth-points.txt}"
if [ ! -s "$TOOTH_POINTS_FILE" ]; then
  echo "no tooth points in $TOOTH_POINTS_FILE: build the target tooth_points_file" >&2
  exit 1
fi
mapfile -t TOOTH_POINTS <"$TOOTH_POINTS_FILE"

# The jaw has snapped shut on a picture.
e2e_bitten() {
  e2e_picture_shows "$1" "${BITE[@]}"
}

# Presses tooth $1 (0..9 in TOOTH_POINTS) until the game takes it: a picture
# shows the tooth gone down or the jaw snapped. A tap that came while the
# game took none is made again. Keeps the last picture as $2.png and sets
# TOOTH_BIT to 1 when it showed the bite.
# Every tap is short (a missed one is made again) and comes right after a
# picture of the open jaw: a press held on could still be held when the
# decision screen comes after a bite, and its buttons lie over the teeth.
e2e_press_tooth() {
  local index="$1" shot="$2.png" x y looks deadline=$((SECONDS + 120))
  read -r x y <<<"${TOOTH_POINTS[$index]}"
  TOOTH_BIT=0
  while true; do
    e2e_press "$x" "$y"
    e2e_release
    for looks in 1 2 3; do
      e2e_panel_shot "$shot"
      # The jaw shut, or the gum's green where the tooth stood.
      case "$(e2e_colours "$shot" "${BITE_POINTS[@]}" "$x $y" | tr '\n' ' ')" in
        "green green "*) TOOTH_BIT=1; return 0 ;;
        *" green ") return 0 ;;
      esac
    done
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "waited 120 s for tooth $index at ($x, $y) to go down"
  done
}

# Presses the teeth one after another until the jaw snaps; keeps a picture
# after every press as <prefix>_tooth<i>.png. After each press that did not
# show the bite, runs $AFTER_PRESS (if set) with the number of presses so
# far: it waits for what a safe press brings and returns 1 if it saw the
# bite instead. Sets BITE_AFTER to the number of presses it took.
e2e_play_until_bite() {
  local prefix="$1" i
  BITE_AFTER=0
  for i in "${!TOOTH_POINTS[@]}"; do
    e2e_press_tooth "$i" "$E2E_OUT/${prefix}_tooth$i"
    BITE_AFTER=$((i + 1))
    if [ "$TOOTH_BIT" -eq 1 ]; then
      echo "the jaw snapped by press $BITE_AFTER"
      return 0
    fi
    if [ -n "${AFTER_PRESS:-}" ] && ! "$AFTER_PRESS" "$BITE_AFTER"; then
      echo "the jaw snapped at press $BITE_AFTER"
      return 0
    fi
  done
  # Every other tooth was safe: the last one bites.
  e2e_expect_screen "${prefix}_bite" 60 "${BITE[@]}"
  echo "the jaw snapped at press $BITE_AFTER"
}

# The shell game from its start: the faces show, the cards close and are
# shuffled, a card is picked, and the faces open on the result.
e2e_play_shell_game() {
  local prefix="$1"
  e2e_expect_screen "${prefix}_cards_closed" 120 "${CARDS_CLOSED[@]}"
  # The cards take a tap only once the shuffle is over: tap the middle one
  # until all faces open, the golden card among them. The result shows for a few
  # seconds before the next game; a picture that comes only after it shows
  # that game, which only a pick leads to.
  local deadline=$((SECONDS + 240)) shot="$E2E_OUT/${prefix}_result.png" y dy n=0
  local points=() colours
  for y in "${CARD_Y[@]}"; do
    for dy in -60 0 60; do points+=("320 $((y + dy))"); done
  done
  while true; do
    e2e_tap 320 480
    n=$((n + 1))
    e2e_panel_shot "$shot"
    cp "$shot" "$E2E_OUT/${prefix}_pick$n.png"
    colours="$(e2e_colours "$shot" "${points[@]}" | tr '\n' ' ')"
    # Face up, the golden card is yellow and the others white; face down
    # every card shows its green back (whose border and the sand between
    # the cards while they are swapped can look yellow too).
    if [[ " $colours" == *" yellow "* && " $colours" == *" white "* && " $colours" != *" green "* ]]; then
      echo "a card was picked and the golden card shows: $colours"
      return 0
    fi
    if e2e_picture_shows "$shot" "${GAME[@]}"; then
      echo "a card was picked; the next game had begun by the next picture"
      return 0
    fi
    [ "$SECONDS" -lt "$deadline" ] ||
      e2e_fail "waited 240 s for a picked card to open on the golden card; the cards' middles showed: $colours"
  done
}

# Waits for the program to end by itself and checks that it ended well.
e2e_wait_for_exit() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$SNAPMAW_PID" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "waited $1 s for snapmaw to end after quit"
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

# Starts a play: a clean output folder, the test's own X server, a program
# folder of its own with the given settings, and the program (all stopped
# when the script ends).
# Usage: e2e_start_play <snapmaw binary> <output folder> <settings text>
e2e_start_play() {
  E2E_OUT="$2"
  rm -rf "$E2E_OUT"
  mkdir -p "$E2E_OUT"
  e2e_server_start
  e2e_app "$1" "$3"
  e2e_game_start "$E2E_APP/snapmaw"
}
