# Helpers for end-to-end tests: they drive the real snapmaw window on an X
# server of their own with xdotool and look at it with xwininfo and xwd.

# Runs the calling script again under its own Xvfb, unless it already is.
# Tests start side by side: each looks for a free display from its own random
# number, and a server that does not answer is replaced by another (a run
# that found no answering display ends with status 75).
e2e_own_display() {
  if [ -z "${SNAPMAW_E2E_DISPLAY:-}" ]; then
    local attempt status
    for attempt in 1 2 3; do
      status=0
      xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1400x1100x24" \
        env SNAPMAW_E2E_DISPLAY=1 bash "$0" "$@" || status=$?
      [ "$status" -ne 75 ] && exit "$status"
      echo "the X server did not answer (attempt $attempt); starting another" >&2
    done
    exit 1
  fi
  local tries
  for tries in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  exit 75
}

e2e_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits (up to 20 s) until the condition command succeeds.
e2e_wait_for() {
  local tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -gt 200 ] && return 1
    sleep 0.1
  done
}

# Starts snapmaw and sets SNAPMAW_PID and SNAPMAW_WINDOW.
e2e_start() {
  local binary="$1"
  # A silent audio device: the test machine has no sound card.
  ALSOFT_DRIVERS=null "$binary" >"$E2E_OUT/snapmaw.log" 2>&1 &
  SNAPMAW_PID=$!
  e2e_wait_for e2e_find_window || e2e_fail "no snapmaw window appeared"
}

e2e_find_window() {
  kill -0 "$SNAPMAW_PID" 2>/dev/null || e2e_fail "snapmaw ended early: $(cat "$E2E_OUT/snapmaw.log")"
  SNAPMAW_WINDOW=$(xdotool search --onlyvisible --class snapmaw 2>/dev/null | head -n 1)
  [ -n "$SNAPMAW_WINDOW" ]
}

e2e_stop() {
  if [ -n "${SNAPMAW_PID:-}" ] && kill -0 "$SNAPMAW_PID" 2>/dev/null; then
    kill "$SNAPMAW_PID"
    wait "$SNAPMAW_PID" 2>/dev/null || true
  fi
}

e2e_caption() {
  xdotool getwindowname "$SNAPMAW_WINDOW"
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

e2e_screenshot() {
  xwd -root -silent | /usr/bin/convert xwd:- "png:$1"
}

# "R G B" (0..255) of one pixel of a screenshot.
e2e_pixel() {
  /usr/bin/convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}

# Types a size into the resolution box and presses Enter.
e2e_type_resolution() {
  xdotool mousemove --window "$SNAPMAW_WINDOW" 60 20 click --repeat 3 1
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "$1"
  xdotool key Return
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

# A press and release at a reference point.
e2e_tap() {
  xdotool mousemove --window "$(e2e_panel)" "$1" "$2" mousedown 1
  sleep 0.12
  xdotool mouseup 1
}

# Presses at one point, drags in steps to another and lets go there.
e2e_drag() {
  local x0="$1" y0="$2" x1="$3" y1="$4" panel
  panel="$(e2e_panel)"
  xdotool mousemove --window "$panel" "$x0" "$y0" mousedown 1
  sleep 0.1
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$panel" $((x0 + (x1 - x0) * step / 8)) $((y0 + (y1 - y0) * step / 8))
    sleep 0.05
  done
  sleep 0.1
  xdotool mouseup 1
  sleep 0.1
}

# A picture of the panel alone: pixel (x, y) is reference point (x, y).
e2e_panel_shot() {
  xwd -id "$(e2e_panel)" -silent | /usr/bin/convert xwd:- "png:$1"
}

# Names the colour at a reference point of a panel picture: green, blue,
# purple, red, orange, yellow, white, dark or other.
e2e_colour() {
  local r g b
  read -r r g b <<<"$(e2e_pixel "$1" "$2" "$3")"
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

# Waits (up to $1 seconds) until every "x y colour" triple of the arguments
# holds on a fresh panel picture, kept as $E2E_OUT/<name>.png; fails with
# what it saw otherwise.
e2e_expect_screen() {
  local name="$1" seconds="$2"
  shift 2
  local shot="$E2E_OUT/$name.png" deadline=$((SECONDS + seconds)) seen
  while true; do
    kill -0 "$SNAPMAW_PID" 2>/dev/null || e2e_fail "snapmaw ended while waiting for $name"
    e2e_panel_shot "$shot"
    seen=""
    local ok=1 triple
    for triple in "$@"; do
      read -r x y want <<<"$triple"
      local got
      got="$(e2e_colour "$shot" "$x" "$y")"
      seen="$seen ($x,$y)=$got"
      [ "$got" = "$want" ] || ok=0
    done
    [ "$ok" -eq 1 ] && { echo "screen $name:$seen"; return 0; }
    [ "$SECONDS" -ge "$deadline" ] && e2e_fail "no $name screen after ${seconds}s:$seen (wanted: $*)"
    sleep 0.3
  done
}
