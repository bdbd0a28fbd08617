# Helpers for end-to-end tests: they drive the real snapmaw window on an X
# server of their own with xdotool and look at it with xwininfo and xwd.
#
# A test script uses them in this order:
#
#   e2e_server_start             its own Xvfb (a free display the server picks
#                                itself, its own auth file, never reset); sets
#                                DISPLAY and XAUTHORITY. Everything the test
#                                started is stopped when the script ends,
#                                whatever the outcome.
#   E2E_OUT=<folder>             where the game's log and the pictures go.
#   e2e_game_start BINARY        starts the game and waits for its window;
#                                sets SNAPMAW_PID and SNAPMAW_WINDOW.
#   e2e_wait WHAT SECONDS CMD..  waits until the command succeeds; after the
#                                deadline the test fails saying it waited for
#                                WHAT. Every wait is a condition with a
#                                generous deadline, never a fixed sleep.
#   e2e_expect_screen NAME SECONDS "x y colour"...
#   e2e_expect_any NAME SECONDS ARRAY...
#                                waits until panel pictures show the colours
#                                at reference points (one screen, or any of
#                                several screens given as names of arrays).
#   e2e_tap_to NAME SECONDS X Y ARRAY...
#                                taps a button until one of the screens shows
#                                (a screen's buttons wait until it has entered);
#   e2e_screenshot FILE          a picture of the whole X screen;
#   e2e_panel_shot FILE          a picture of the GL panel alone.
#   e2e_fail MESSAGE             ends the test; the game's log and the last
#                                picture are shown with the message.
#   e2e_stop                     stops the game and the server before the
#                                script's end (e2e_game_stop, e2e_server_stop
#                                stop one of them).
#
# Input: e2e_tap and e2e_drag hold the button until the game has taken the
# press (its caption shows where) and a while longer, so that a busy machine
# does not lose a touch.

# ---- The X server ---------------------------------------------------------

# Starts this test's Xvfb. The server looks for a free display itself (its
# lock files are the only judge) and writes the number to a pipe once it
# accepts clients, so no probe is needed; -noreset keeps it from resetting,
# and dropping the connections still in their handshake, whenever its last
# client leaves. Fails the test when the server does not come up.
e2e_server_start() {
  if [ -n "${E2E_XVFB_PID:-}" ]; then
    return 0
  fi
  E2E_TMP="$(mktemp -d "${TMPDIR:-/tmp}/snapmaw-e2e.XXXXXX")"
  trap e2e_cleanup EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
  # The reader of the output (CTest) went away: clean up without writing.
  trap 'exec >/dev/null 2>&1; exit 141' PIPE
  local cookie number=""
  cookie="$(mcookie)"
  # The server takes every cookie of its file, whatever display it names;
  # clients look one up by display, added below once the number is known.
  : >"$E2E_TMP/auth"
  xauth -q -f "$E2E_TMP/auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
  mkfifo "$E2E_TMP/displayfd"
  # Should the test itself be killed (CTest's timeout), the kernel ends the
  # server with it.
  setpriv --pdeathsig KILL \
    Xvfb -displayfd 3 -noreset -auth "$E2E_TMP/auth" -nolisten tcp -screen 0 1400x1100x24 \
    3>"$E2E_TMP/displayfd" >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_XVFB_PID=$!
  read -r -t 60 number <"$E2E_TMP/displayfd" || true
  [[ "$number" =~ ^[0-9]+$ ]] ||
    e2e_fail "Xvfb did not report a display within 60 s: $(cat "$E2E_TMP/xvfb.log")"
  xauth -q -f "$E2E_TMP/auth" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"
  export DISPLAY=":$number" XAUTHORITY="$E2E_TMP/auth"
  echo "X server: Xvfb on $DISPLAY (pid $E2E_XVFB_PID)"
}

# Earlier tests called the server start by this name.
e2e_own_display() {
  e2e_server_start
}

e2e_server_stop() {
  if [ -n "${E2E_XVFB_PID:-}" ]; then
    kill "$E2E_XVFB_PID" 2>/dev/null || true
    wait "$E2E_XVFB_PID" 2>/dev/null || true
    E2E_XVFB_PID=""
  fi
  if [ -n "${E2E_TMP:-}" ]; then
    rm -rf "$E2E_TMP"
    E2E_TMP=""
  fi
}

# The EXIT trap: a test that did not pass shows the game's log and its last
# picture, then the game and the server are stopped.
e2e_cleanup() {
  local status=$?
  if [ "$status" -ne 0 ] && [ -z "${E2E_REPORTED:-}" ]; then
    e2e_report "the test ended with status $status"
  fi
  e2e_stop
  return "$status"
}

# ---- Failing --------------------------------------------------------------

# Writes what went wrong, the game's log and where the last picture is;
# keeps a last picture of the whole screen as $E2E_OUT/failure.png.
e2e_report() {
  E2E_REPORTED=1
  echo "FAIL: $*" >&2
  [ -n "${E2E_OUT:-}" ] || return 0
  if [ -f "$E2E_OUT/snapmaw.log" ]; then
    echo "---- the game's log ($E2E_OUT/snapmaw.log):" >&2
    tail -n 60 "$E2E_OUT/snapmaw.log" >&2
    echo "----" >&2
  fi
  if [ -n "${E2E_LAST_SHOT:-}" ]; then
    echo "the last picture the test looked at: $E2E_LAST_SHOT" >&2
  fi
  if [ -n "${E2E_XVFB_PID:-}" ] && kill -0 "$E2E_XVFB_PID" 2>/dev/null &&
    xwd -root -silent 2>/dev/null | /usr/bin/convert xwd:- "png:$E2E_OUT/failure.png" 2>/dev/null; then
    echo "the screen when the test failed: $E2E_OUT/failure.png" >&2
  fi
}

e2e_fail() {
  e2e_report "$@"
  exit 1
}

# ---- Waiting --------------------------------------------------------------

# e2e_wait WHAT SECONDS COMMAND [ARGS...]: runs the command until it succeeds.
# Fails the test when the deadline passes, or when the game ends meanwhile,
# saying what it waited for.
e2e_wait() {
  local what="$1" seconds="$2"
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    if [ -n "${SNAPMAW_PID:-}" ] && ! kill -0 "$SNAPMAW_PID" 2>/dev/null; then
      e2e_fail "snapmaw ended while the test waited for $what"
    fi
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "waited ${seconds} s for $what"
    sleep 0.1
  done
}

# e2e_wait_for_seconds SECONDS COMMAND [ARGS...]: like e2e_wait, but returns 1
# after the deadline instead of failing.
e2e_wait_for_seconds() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# The earlier form: waits up to 60 s and returns 1 instead of failing.
e2e_wait_for() {
  e2e_wait_for_seconds 60 "$@"
}

# ---- The game -------------------------------------------------------------

# Starts snapmaw, writing its output to $E2E_OUT/snapmaw.log, and waits for
# its window to be mapped; sets SNAPMAW_PID and SNAPMAW_WINDOW.
e2e_game_start() {
  local binary="$1"
  mkdir -p "$E2E_OUT"
  # A silent audio device: the test machine has no sound card. The game
  # ends with the test, as the server does. Its random numbers are the same
  # on every run (E2E_RANDOM_SEED chooses others).
  ALSOFT_DRIVERS=null SNAPMAW_RANDOM_SEED="${E2E_RANDOM_SEED:-1}" setpriv --pdeathsig KILL "$binary" >"$E2E_OUT/snapmaw.log" 2>&1 &
  SNAPMAW_PID=$!
  e2e_wait "the snapmaw window to be mapped" 60 e2e_find_window
  echo "snapmaw: pid $SNAPMAW_PID, window $SNAPMAW_WINDOW"
}

e2e_start() {
  e2e_game_start "$@"
}

e2e_find_window() {
  SNAPMAW_WINDOW=$(xdotool search --onlyvisible --class snapmaw 2>/dev/null | head -n 1)
  [ -n "$SNAPMAW_WINDOW" ]
}

# Stops the game if it still runs: asked first, killed if it does not end.
e2e_game_stop() {
  local pid="${SNAPMAW_PID:-}" tries
  [ -n "$pid" ] || return 0
  SNAPMAW_PID=""
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    for tries in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}

# Stops everything the test started: the game and the X server.
e2e_stop() {
  e2e_game_stop
  e2e_server_stop
}

e2e_caption() {
  xdotool getwindowname "$SNAPMAW_WINDOW"
}

e2e_caption_is() {
  [ "$(e2e_caption 2>/dev/null)" = "$1" ]
}

# The GL panel: the window's child X window.
e2e_panel() {
  xwininfo -children -id "$SNAPMAW_WINDOW" | awk '/^ +0x[0-9a-f]+ .*[0-9]+x[0-9]+\+/ {print $1; exit}'
}

# "WIDTHxHEIGHT" of a window.
e2e_size() {
  xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}

# Absolute position "X Y" of a window's top-left corner.
e2e_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x, y}'
}

# ---- Pictures -------------------------------------------------------------

e2e_screenshot() {
  xwd -root -silent | /usr/bin/convert xwd:- "png:$1"
  E2E_LAST_SHOT="$1"
}

# A picture of the panel alone: pixel (x, y) is reference point (x, y).
# Written with light compression: the tests take many.
e2e_panel_shot() {
  xwd -id "$(e2e_panel)" -silent | /usr/bin/convert xwd:- -define png:compression-level=1 "png:$1"
  E2E_LAST_SHOT="$1"
}

# "R G B" (0..255) of one pixel of a picture.
e2e_pixel() {
  /usr/bin/convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}

# Names a colour "R G B": green, blue, purple, red, orange, yellow, white,
# dark or other.
e2e_colour_name() {
  local r="$1" g="$2" b="$3"
  if [ $((r + g + b)) -lt 120 ]; then echo dark
  elif [ "$r" -gt 215 ] && [ "$g" -gt 215 ] && [ "$b" -gt 215 ]; then echo white
  elif [ "$g" -gt $((r + 40)) ] && [ "$g" -gt $((b + 20)) ]; then echo green
  elif [ "$r" -gt $((g + 40)) ] && [ "$b" -gt $((g + 40)) ]; then echo purple
  elif [ "$b" -gt $((r + 40)) ] && [ "$b" -gt $((g + 20)) ]; then echo blue
  elif [ "$r" -gt 180 ] && [ "$g" -gt 150 ] && [ "$b" -lt 110 ]; then echo yellow
  elif [ "$r" -gt 170 ] && [ "$g" -gt 80 ] && [ "$g" -lt 170 ] && [ "$b" -lt 90 ]; then echo orange
  elif [ "$r" -gt $((g + 60)) ] && [ "$r" -gt $((b + 60)) ]; then echo red
  else echo other
  fi
}

# The colour name at a point of a picture.
e2e_colour() {
  local r g b
  read -r r g b <<<"$(e2e_pixel "$1" "$2" "$3")"
  e2e_colour_name "$r" "$g" "$b"
}

# The colour names at several "x y" points of one picture, one a line, read
# with a single pass over the picture.
e2e_colours() {
  local shot="$1" format="" point x y
  shift
  for point in "$@"; do
    read -r x y <<<"$point"
    format+="%[fx:int(255*p{$x,$y}.r)] %[fx:int(255*p{$x,$y}.g)] %[fx:int(255*p{$x,$y}.b)]\n"
  done
  /usr/bin/convert "$shot" -format "$format" info: | while read -r r g b; do
    e2e_colour_name "$r" "$g" "$b"
  done
}

# True when every "x y colour" triple holds on the picture; sets E2E_SEEN to
# what the points showed.
e2e_picture_shows() {
  local shot="$1" points=() wants=() triple x y want got i=0 ok=0
  shift
  for triple in "$@"; do
    read -r x y want <<<"$triple"
    points+=("$x $y")
    wants+=("$want")
  done
  E2E_SEEN=""
  while read -r got; do
    E2E_SEEN+=" (${points[$i]// /,})=$got"
    [ "$got" = "${wants[$i]}" ] || ok=1
    i=$((i + 1))
  done < <(e2e_colours "$shot" "${points[@]}")
  [ "$i" -eq "${#points[@]}" ] || ok=1
  return "$ok"
}

# e2e_expect_any NAME SECONDS ARRAY...: waits until a fresh panel picture
# shows any of the screens, each the name of an array of "x y colour"
# triples; sets E2E_SCREEN to the one seen. The picture is kept as
# $E2E_OUT/NAME.png.
e2e_expect_any() {
  local name="$1" seconds="$2"
  shift 2
  local shot="$E2E_OUT/$name.png" deadline=$((SECONDS + seconds))
  local screen seen wanted="" label=""
  for screen in "$@"; do
    local -n triples="$screen"
    [ $# -gt 1 ] && label=" $screen:"
    wanted+="$label$(printf ' (%s)' "${triples[@]}")"
    unset -n triples
  done
  while true; do
    kill -0 "$SNAPMAW_PID" 2>/dev/null || e2e_fail "snapmaw ended while the test waited for the $name screen"
    e2e_panel_shot "$shot"
    seen=""
    for screen in "$@"; do
      local -n triples="$screen"
      if e2e_picture_shows "$shot" "${triples[@]}"; then
        E2E_SCREEN="$screen"
        [ $# -gt 1 ] && label=" ($screen)"
        echo "screen $name$label:$E2E_SEEN"
        unset -n triples
        return 0
      fi
      [ $# -gt 1 ] && label=" $screen:"
      seen+="$label$E2E_SEEN"
      unset -n triples
    done
    [ "$SECONDS" -lt "$deadline" ] ||
      e2e_fail "waited ${seconds} s for the $name screen; the last picture showed$seen; wanted$wanted"
  done
}

# e2e_expect_screen NAME SECONDS "x y colour"...: waits until a fresh panel
# picture shows every colour at its point.
e2e_expect_screen() {
  local name="$1" seconds="$2"
  shift 2
  E2E_EXPECTED=("$@")
  e2e_expect_any "$name" "$seconds" E2E_EXPECTED
}

# ---- Input ----------------------------------------------------------------

# Types a size into the resolution box and presses Enter.
e2e_type_resolution() {
  xdotool mousemove --window "$SNAPMAW_WINDOW" 60 20 click --repeat 3 1
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "$1"
  xdotool key Return
}

# Presses the left button on the panel at a reference point and waits until
# the game has taken the press: its caption shows the point. The caption is
# cleared first, so a press at the same point as the last one counts too.
e2e_press() {
  local x="$1" y="$2"
  if [ "$(e2e_caption)" = Snapmaw ]; then
    # The player's window keeps its title and tells no presses: the button
    # is held while a picture of the panel is taken instead.
    xdotool mousemove --window "$(e2e_panel)" "$x" "$y" mousedown 1
    e2e_panel_shot "${E2E_OUT:-${TMPDIR:-/tmp}}/held_press.png"
    sleep 0.15
    return 0
  fi
  xdotool set_window --name "e2e: pressing" "$SNAPMAW_WINDOW"
  xdotool mousemove --window "$(e2e_panel)" "$x" "$y" mousedown 1
  e2e_wait "the game to take the press at ($x, $y)" 60 e2e_caption_is "X:$x   Y:$y"
  # A finger rests on the glass for a moment: the game reads touches once a
  # frame, so a press and a release handled together would be no touch.
  sleep 0.15
}

# Lets the button go. The finger stays off the glass for a moment: a release
# and the next press handled in one frame would be no new touch.
e2e_release() {
  xdotool mouseup 1
  sleep 0.15
}

# A press and release at a reference point. The button is held while a
# picture of the panel is taken, and another is taken after it is let go:
# the game handles the events that wait for it in one go before it draws, so
# on a busy machine a press let go too soon (or a release followed too soon
# by the next press) would never be seen by a frame; a picture takes longer
# the busier the machine is.
e2e_tap() {
  e2e_press "$1" "$2"
  [ -n "${E2E_OUT:-}" ] && e2e_panel_shot "$E2E_OUT/last_press.png"
  e2e_release
  [ -n "${E2E_OUT:-}" ] && e2e_panel_shot "$E2E_OUT/last_release.png"
  return 0
}

# e2e_drag X0 Y0 X1 Y1 [WHAT CMD...]: presses at one point, moves in steps to
# the other and lets go there; given a condition, holds the button until it
# holds (e.g. the dragged thing showing at the end point).
e2e_drag() {
  local x0="$1" y0="$2" x1="$3" y1="$4" panel step
  shift 4
  panel="$(e2e_panel)"
  if [ $# -eq 0 ]; then
    e2e_press "$x0" "$y0"
    for step in 1 2 3 4 5 6 7 8; do
      xdotool mousemove --window "$panel" $((x0 + (x1 - x0) * step / 8)) $((y0 + (y1 - y0) * step / 8))
    done
    sleep 0.15
    e2e_release
    return 0
  fi
  # With a condition: a screen takes a press only once it has finished
  # entering, so a drag that moved nothing within a while is made again.
  local what="$1" seconds="$2" deadline retry
  shift 2
  deadline=$((SECONDS + seconds))
  while true; do
    e2e_press "$x0" "$y0"
    for step in 1 2 3 4 5 6 7 8; do
      xdotool mousemove --window "$panel" $((x0 + (x1 - x0) * step / 8)) $((y0 + (y1 - y0) * step / 8))
    done
    retry=$((SECONDS + 15))
    while [ "$SECONDS" -lt "$retry" ]; do
      if "$@"; then
        e2e_release
        return 0
      fi
      sleep 0.1
    done
    e2e_release
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "dragged from ($x0, $y0) to ($x1, $y1) for $seconds s and waited for $what"
  done
}

# e2e_tap_until WHAT SECONDS X Y COMMAND [ARGS...]: taps at (X, Y) until the
# command succeeds. A screen's buttons take a press only once the screen has
# finished entering and they have slid in, so a tap that came too early is
# made again; it is repeated only after what it should bring has had 15 s to
# show, so a tap that was taken is not made twice.
e2e_tap_until() {
  local what="$1" seconds="$2" x="$3" y="$4" deadline retry
  shift 4
  deadline=$((SECONDS + seconds))
  while true; do
    e2e_tap "$x" "$y"
    e2e_wait_for_seconds 15 "$@" && return 0
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "tapped ($x, $y) for $seconds s and waited for $what"
  done
}

# e2e_shows NAME ARRAY...: true when a fresh panel picture, kept as
# $E2E_OUT/NAME.png, shows any of the screens (names of arrays of "x y colour"
# triples); sets E2E_SCREEN to the one seen.
e2e_shows() {
  local name="$1" shot screen
  shift
  shot="$E2E_OUT/$name.png"
  e2e_panel_shot "$shot"
  for screen in "$@"; do
    local -n triples="$screen"
    if e2e_picture_shows "$shot" "${triples[@]}"; then
      E2E_SCREEN="$screen"
      echo "screen $name ($screen):$E2E_SEEN"
      unset -n triples
      return 0
    fi
    unset -n triples
  done
  return 1
}

# e2e_tap_to NAME SECONDS X Y ARRAY...: taps at (X, Y) until the panel shows
# one of the screens.
e2e_tap_to() {
  local name="$1" seconds="$2" x="$3" y="$4"
  shift 4
  e2e_tap_until "the $name screen ($*)" "$seconds" "$x" "$y" e2e_shows "$name" "$@"
}

# ---- Playing the game ---------------------------------------------------
# The panel shows the 640 x 960 reference screen one to one (2 : 3 in a
# 640 x 960 panel), so reference points are panel pixels.

# A program folder of the test's own: a copy of the program, the content, and
# an empty docs/ (or the settings given as text), so runs never share files.
e2e_app() {
  local binary="$1" settings="${2:-}"
  local app="$E2E_OUT/app"
  rm -rf "$app"
  mkdir -p "$app/docs"
  cp "$binary" "$app/snapmaw"
  ln -s "$(cd "$(dirname "$binary")" && pwd)/res" "$app/res"
  [ -n "$settings" ] && printf '%s' "$settings" >"$app/docs/settings.xml"
  E2E_APP="$app"
}

# The settings text with the multi-player and keep-players switches given.
e2e_settings() {
  printf '<settings><sound value="1"/><music value="1"/><online_highscores value="1"/><button_mode value="1"/><setting1 value="%s"/><setting2 value="%s"/><setting3 value="1"/><setting4 value="1"/><setting5 value="1"/></settings>' "$1" "$2"
}
