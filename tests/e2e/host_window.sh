#!/usr/bin/env bash
# The desktop window: caption, resolution box, aspect, mouse as finger, and a
# screenshot of the bar above a drawn frame.
# Usage: host_window.sh <snapmaw binary> <output folder>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_own_display "$@"

BINARY="$1"
E2E_OUT="$2"
mkdir -p "$E2E_OUT"
trap e2e_stop EXIT

e2e_start "$BINARY"
panel_is() { [ "$(e2e_size "$(e2e_panel)")" = "$1" ]; }
caption_is_gl_version() { [[ "$(e2e_caption)" =~ ^[0-9]+\.[0-9]+ ]]; }

e2e_wait_for caption_is_gl_version || e2e_fail "caption is not the GL version: '$(e2e_caption)'"
echo "caption: $(e2e_caption)"
e2e_wait_for panel_is 640x960 || e2e_fail "GL panel is $(e2e_size "$(e2e_panel)"), not 640x960"

# Choose "1280 x 800" from the resolution list (its button ends the size box).
xdotool mousemove --window "$SNAPMAW_WINDOW" 164 20 click 1
sleep 0.3
xdotool key Down Down Down Return
e2e_wait_for panel_is 1280x800 || e2e_fail "choosing 1280 x 800 gave $(e2e_size "$(e2e_panel)")"

# A typed size is taken on Enter; one with a zero is ignored.
e2e_type_resolution "800 x 600"
e2e_wait_for panel_is 800x600 || e2e_fail "typing 800 x 600 gave $(e2e_size "$(e2e_panel)")"
e2e_type_resolution "800 x 0"
sleep 0.5
panel_is 800x600 || e2e_fail "typing 800 x 0 changed the panel to $(e2e_size "$(e2e_panel)")"

# Sizes the bar cannot take or the screen cannot show: the window stays as
# large as its bar needs, and as small as the screen (1400 x 1100 here).
e2e_type_resolution "1 x 1"
sleep 0.5
read -r small_w small_h <<<"$(e2e_size "$SNAPMAW_WINDOW" | tr x ' ')"
[ "$small_w" -ge 440 ] && [ "$small_h" -ge 161 ] || e2e_fail "1 x 1 made the window ${small_w}x$small_h"
e2e_type_resolution "1200 x 1800"
sleep 0.5
read -r big_w big_h <<<"$(e2e_size "$SNAPMAW_WINDOW" | tr x ' ')"
[ "$big_w" -le 1400 ] && [ "$big_h" -le 1100 ] || e2e_fail "1200 x 1800 made the window ${big_w}x$big_h"
# F11 fills the screen and gives the window back.
xdotool key F11
fills_screen() { [ "$(e2e_size "$SNAPMAW_WINDOW")" = 1400x1100 ]; }
e2e_wait_for fills_screen || e2e_fail "F11 gave $(e2e_size "$SNAPMAW_WINDOW")"
xdotool key F11
not_full() { [ "$(e2e_size "$SNAPMAW_WINDOW")" != 1400x1100 ]; }
e2e_wait_for not_full || e2e_fail "a second F11 kept the window fullscreen"
e2e_type_resolution "800 x 600"
e2e_wait_for panel_is 800x600 || e2e_fail "typing 800 x 600 again gave $(e2e_size "$(e2e_panel)")"

# A press on the panel shows where it was, with three spaces between.
xdotool mousemove --window "$(e2e_panel)" 12 34 click 1
caption_is_press() { [ "$(e2e_caption)" = "X:12   Y:34" ]; }
e2e_wait_for caption_is_press || e2e_fail "caption after a press is '$(e2e_caption)'"

# The bar above a drawn frame: with 2 : 3 in an 800 x 600 panel the view is
# 400 wide at 200, and the splash draws something in it.
sleep 0.3
shot="$E2E_OUT/host_window.png"
e2e_screenshot "$shot"
read -r wx wy <<<"$(e2e_origin "$SNAPMAW_WINDOW")"
read -r px py <<<"$(e2e_origin "$(e2e_panel)")"
read -r r g b <<<"$(e2e_pixel "$shot" $((wx + 400)) $((wy + 20)))"
[ "$r" -gt 150 ] && [ "$r" -eq "$g" ] && [ "$g" -eq "$b" ] || e2e_fail "the bar is not grey at its middle: $r $g $b"
drawn=0
for x in 240 300 400 500 560; do
  for y in 100 300 500; do
    read -r r g b <<<"$(e2e_pixel "$shot" $((px + x)) $((py + y)))"
    [ $((r + g + b)) -gt 60 ] && drawn=1
  done
done
[ "$drawn" -eq 1 ] || e2e_fail "no drawn frame in the panel"
read -r r g b <<<"$(e2e_pixel "$shot" $((px + 100)) $((py + 300)))"
[ "$r" -lt 20 ] && [ "$g" -lt 20 ] && [ "$b" -lt 20 ] || e2e_fail "the pillarbox is not black: $r $g $b"

kill -0 "$SNAPMAW_PID" || e2e_fail "snapmaw ended during the test"
echo "1 passed, 0 failed"
