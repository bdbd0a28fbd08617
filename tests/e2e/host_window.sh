#!/usr/bin/env bash
# The desktop window: caption, resolution box, aspect, mouse as finger, and a
# screenshot of the bar above a drawn frame.
# Usage: host_window.sh <snapmaw binary> <output folder>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
BINARY="$1"
E2E_OUT="$2"
rm -rf "$E2E_OUT"
mkdir -p "$E2E_OUT"
e2e_server_start
e2e_game_start "$BINARY"

panel_is() { [ "$(e2e_size "$(e2e_panel)")" = "$1" ]; }
caption_is_gl_version() { [[ "$(e2e_caption)" =~ ^[0-9]+\.[0-9]+ ]]; }
# The resolution list is open: a window besides the program's main one shows.
list_is_open() {
  local id
  for id in $(xwininfo -root -children | awk '/^ +0x[0-9a-f]+ / {print $1}'); do
    [ "$((id))" -ne "$SNAPMAW_WINDOW" ] && xwininfo -id "$id" | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}

e2e_wait "the caption to show the GL version" 60 caption_is_gl_version
echo "caption: $(e2e_caption)"
e2e_wait "a 640x960 GL panel" 60 panel_is 640x960

# Choose "1280 x 800" from the resolution list (its button ends the size box).
xdotool mousemove --window "$SNAPMAW_WINDOW" 164 20 click 1
e2e_wait "the resolution list to open" 60 list_is_open
xdotool key Down Down Down Return
e2e_wait "the panel to become 1280x800 after choosing it from the list" 60 panel_is 1280x800

# A typed size is taken on Enter; one with a zero is ignored.
e2e_type_resolution "800 x 600"
e2e_wait "the panel to become 800x600 after typing it" 60 panel_is 800x600
e2e_type_resolution "800 x 0"

# A press on the panel shows where it was, with three spaces between. The
# game handles its events in order, so once the press shows, the size typed
# before it has had its effect.
xdotool mousemove --window "$(e2e_panel)" 12 34 click 1
e2e_wait "the caption to show the press at (12, 34)" 60 e2e_caption_is "X:12   Y:34"
panel_is 800x600 || e2e_fail "typing 800 x 0 changed the panel to $(e2e_size "$(e2e_panel)")"

# Sizes the bar cannot take or the screen cannot show: the window stays as
# large as its bar needs, and as small as the screen (1400 x 1100 here).
window_at_least() {
  local w h
  read -r w h <<<"$(e2e_size "$SNAPMAW_WINDOW" | tr x ' ')"
  [ "$w" -ge "$1" ] && [ "$h" -ge "$2" ]
}
window_at_most() {
  local w h
  read -r w h <<<"$(e2e_size "$SNAPMAW_WINDOW" | tr x ' ')"
  [ "$w" -le "$1" ] && [ "$h" -le "$2" ]
}
e2e_type_resolution "1 x 1"
e2e_wait "the window to keep room for its bar after 1 x 1" 60 window_at_least 440 161
e2e_type_resolution "1200 x 1800"
e2e_wait "the window to fit the screen after 1200 x 1800" 60 window_at_most 1400 1100
# The caption follows the last press: after one, the sizes typed before it
# have had their effect.
xdotool mousemove --window "$(e2e_panel)" 21 43 click 1
e2e_wait "the caption to show the press at (21, 43)" 60 e2e_caption_is "X:21   Y:43"
window_at_least 440 161 && window_at_most 1400 1100 ||
  e2e_fail "the window is $(e2e_size "$SNAPMAW_WINDOW") after 1 x 1 and 1200 x 1800"
# F11 fills the screen and gives the window back.
fills_screen() { [ "$(e2e_size "$SNAPMAW_WINDOW")" = 1400x1100 ]; }
not_full() { [ "$(e2e_size "$SNAPMAW_WINDOW")" != 1400x1100 ]; }
xdotool key F11
e2e_wait "F11 to fill the screen" 60 fills_screen
xdotool key F11
e2e_wait "a second F11 to give the window back" 60 not_full
e2e_type_resolution "800 x 600"
e2e_wait "the panel to become 800x600 after typing it again" 60 panel_is 800x600

# The bar above a drawn frame: with 2 : 3 in an 800 x 600 panel the view is
# 400 wide at 200, and the splash draws something in it; the pillarbox
# beside it stays black.
shot="$E2E_OUT/host_window.png"
frame_is_drawn() {
  e2e_screenshot "$shot"
  local wx wy px py r g b x y drawn=0
  read -r wx wy <<<"$(e2e_origin "$SNAPMAW_WINDOW")"
  read -r px py <<<"$(e2e_origin "$(e2e_panel)")"
  read -r r g b <<<"$(e2e_pixel "$shot" $((wx + 400)) $((wy + 20)))"
  BAR="$r $g $b"
  for x in 240 300 400 500 560; do
    for y in 100 300 500; do
      read -r r g b <<<"$(e2e_pixel "$shot" $((px + x)) $((py + y)))"
      [ $((r + g + b)) -gt 60 ] && drawn=1
    done
  done
  read -r r g b <<<"$(e2e_pixel "$shot" $((px + 100)) $((py + 300)))"
  PILLARBOX="$r $g $b"
  [ "$drawn" -eq 1 ]
}
e2e_wait "a frame drawn in the 400 x 600 view" 60 frame_is_drawn
read -r r g b <<<"$BAR"
[ "$r" -gt 150 ] && [ "$r" -eq "$g" ] && [ "$g" -eq "$b" ] || e2e_fail "the bar is not grey at its middle: $BAR"
read -r r g b <<<"$PILLARBOX"
[ "$r" -lt 20 ] && [ "$g" -lt 20 ] && [ "$b" -lt 20 ] || e2e_fail "the pillarbox is not black: $PILLARBOX"

kill -0 "$SNAPMAW_PID" || e2e_fail "snapmaw ended during the test"
echo "1 passed, 0 failed"
