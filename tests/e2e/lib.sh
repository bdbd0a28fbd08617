# Helpers for end-to-end tests: they drive the real snapmaw window on an X
# server of their own with xdotool and look at it with xwininfo and xwd.

# Runs the calling script again under its own Xvfb, unless it already is.
e2e_own_display() {
  if [ -z "${SNAPMAW_E2E_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1400x1100x24" env SNAPMAW_E2E_DISPLAY=1 bash "$0" "$@"
  fi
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
