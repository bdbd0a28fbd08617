#!/usr/bin/env bash
# The installed game as a player meets it: installed into a prefix (and with
# DESTDIR), the installed files validated, the prefix made read-only, the game
# run with a fresh HOME, a setting changed, the game left with Esc, run again
# and the setting found kept, and nothing written under the prefix.
# Usage: install.sh <build folder> <output folder>
set -euo pipefail
source "$(dirname "$0")/screens.sh"
e2e_own_display "$@"

BUILD="$1"
E2E_OUT="$2"
if [ -d "$E2E_OUT" ]; then chmod -R u+w "$E2E_OUT"; fi
rm -rf "$E2E_OUT"
mkdir -p "$E2E_OUT"
PREFIX="$E2E_OUT/prefix"
cleanup() {
  e2e_stop
  chmod -R u+w "$PREFIX" 2>/dev/null || true
}
trap cleanup EXIT

# ---- Installing ----------------------------------------------------------
cmake --install "$BUILD" --prefix "$PREFIX" >"$E2E_OUT/install.log"
DESTDIR="$E2E_OUT/dest" cmake --install "$BUILD" --prefix /opt/snapmaw >"$E2E_OUT/install-destdir.log"
listing() { (cd "$1" && find . | LC_ALL=C sort); }
[ "$(listing "$PREFIX")" = "$(listing "$E2E_OUT/dest/opt/snapmaw")" ] ||
  e2e_fail "DESTDIR install differs: $(diff <(listing "$PREFIX") <(listing "$E2E_OUT/dest/opt/snapmaw") | head)"

[ -x "$PREFIX/bin/snapmaw" ] || e2e_fail "no bin/snapmaw"
[ -f "$PREFIX/share/snapmaw/res/res.xml" ] || e2e_fail "no share/snapmaw/res/res.xml"
desktop-file-validate "$PREFIX/share/applications/snapmaw.desktop" || e2e_fail "the desktop entry does not validate"
appstreamcli validate --no-net "$PREFIX/share/metainfo/"*.metainfo.xml >"$E2E_OUT/appstream.log" ||
  e2e_fail "the AppStream metadata does not validate: $(cat "$E2E_OUT/appstream.log")"
for size in 48 128 256; do
  icon="$PREFIX/share/icons/hicolor/${size}x${size}/apps/snapmaw.png"
  [ "$(/usr/bin/identify -format "%wx%h" "$icon")" = "${size}x${size}" ] || e2e_fail "icon $icon is not ${size}x${size}"
done
grep -q '^\.TH SNAPMAW 6' "$PREFIX/share/man/man6/snapmaw.6" || e2e_fail "no man page"
echo "installed and validated"

# ---- The command line ----------------------------------------------------
[[ "$("$PREFIX/bin/snapmaw" --version)" =~ ^snapmaw\ [0-9]+\.[0-9]+ ]] || e2e_fail "--version"
"$PREFIX/bin/snapmaw" --help | grep -q -- "--fullscreen" || e2e_fail "--help"
status=0
"$PREFIX/bin/snapmaw" --no-such-option >/dev/null 2>"$E2E_OUT/usage.txt" || status=$?
[ "$status" -eq 2 ] && grep -q "^Usage:" "$E2E_OUT/usage.txt" || e2e_fail "an unknown option gave status $status"

# ---- Playing from the read-only prefix ----------------------------------
chmod -R a-w "$PREFIX"
touch "$E2E_OUT/before-play"
before="$(listing "$PREFIX")"
export HOME="$E2E_OUT/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"
DATA="$HOME/.local/share/snapmaw"

# The options screen (Sound on) as opposed to the menu, and its
# Multi-player switch, which is on in fresh settings.
OPTIONS_SHOWN=("510 270 green" "100 270 other")
MULTIPLAYER_ON=("500 470 green")
MULTIPLAYER_OFF=("500 470 other")

title_is_snapmaw() { [ "$(e2e_caption)" = Snapmaw ]; }
panel_is() { [ "$(e2e_size "$(e2e_panel)")" = "$1" ]; }

e2e_start "$PREFIX/bin/snapmaw"
e2e_wait_for title_is_snapmaw || e2e_fail "the window is titled '$(e2e_caption)'"
# The player's window has no bar: the panel fills it. Make it the reference
# size, so that reference points are panel pixels; it is remembered.
xdotool windowsize "$SNAPMAW_WINDOW" 640 960
e2e_wait_for panel_is 640x960 || e2e_fail "the panel is $(e2e_size "$(e2e_panel)")"
[ "$(e2e_size "$SNAPMAW_WINDOW")" = 640x960 ] || e2e_fail "the window has more than the panel"
e2e_expect_screen install_01_menu 120 "${MENU[@]}"
FIRST_OPTIONS=("${OPTIONS_SHOWN[@]}" "${MULTIPLAYER_ON[@]}")
e2e_tap_to install_02_options 120 "${OPTIONS_BUTTON[@]}" FIRST_OPTIONS
SWITCHED_OFF=("${OPTIONS_SHOWN[@]}" "${MULTIPLAYER_OFF[@]}")
e2e_tap_to install_03_multiplayer_off 120 "${OPTION_MULTIPLAYER[@]}" SWITCHED_OFF
# Esc leaves the options for the menu, and the menu for the goodbye screen.
xdotool key Escape
e2e_expect_screen install_04_menu 120 "${MENU[@]}"
xdotool key Escape
e2e_wait_for_exit 120
[ -s "$E2E_OUT/snapmaw.log" ] && e2e_fail "the game printed: $(cat "$E2E_OUT/snapmaw.log")"
grep -q '<setting1 value="0"/>' "$DATA/settings.xml" || e2e_fail "settings not kept in $DATA: $(cat "$DATA/settings.xml" 2>&1)"
[ -s "$DATA/window.txt" ] || e2e_fail "the window's place was not kept"
echo "first run: settings and window kept in $DATA"

e2e_start "$PREFIX/bin/snapmaw"
e2e_wait_for panel_is 640x960 || e2e_fail "the window came back as $(e2e_size "$(e2e_panel)")"
e2e_expect_screen install_05_menu 120 "${MENU[@]}"
e2e_tap_to install_06_options_kept 120 "${OPTIONS_BUTTON[@]}" SWITCHED_OFF
xdotool key Escape
e2e_expect_screen install_07_menu 120 "${MENU[@]}"
# A window of another shape shows the phone screen in the middle, with the
# backdrop's dark green (18 56 42) beside it; F11 fills the screen and back.
xdotool windowsize "$SNAPMAW_WINDOW" 900 700
e2e_wait_for panel_is 900x700 || e2e_fail "the panel did not follow the window: $(e2e_size "$(e2e_panel)")"
# The bars beside the phone screen show the backdrop's dark green.
bars_are_backdrop() {
  local point r g b
  e2e_panel_shot "$E2E_OUT/install_08_wide.png"
  for point in "40 350" "860 350"; do
    read -r r g b <<<"$(e2e_pixel "$E2E_OUT/install_08_wide.png" $point)"
    [ $((r - 18)) -le 3 ] && [ $((18 - r)) -le 3 ] && [ $((g - 56)) -le 3 ] && [ $((56 - g)) -le 3 ] &&
      [ $((b - 42)) -le 3 ] && [ $((42 - b)) -le 3 ] || return 1
  done
}
e2e_wait "the bars beside the phone screen to show the backdrop" 120 bars_are_backdrop
# Any of a few points inside the phone screen proves it is there; one point
# alone can land on the crocodile's dark outline.
phone_shown() {
  local point
  for point in "450 350" "450 60" "300 600" "600 600"; do
    [ "$(e2e_colour "$E2E_OUT/install_08_wide.png" $point)" != dark ] && return 0
  done
  return 1
}
phone_shown || e2e_fail "no phone screen in the middle"
# Without a window manager the keys go to the window under the pointer.
xdotool mousemove --window "$SNAPMAW_WINDOW" 450 350
xdotool key F11
e2e_wait_for panel_is 1400x1100 || e2e_fail "F11 gave $(e2e_size "$(e2e_panel)")"
xdotool key F11
e2e_wait_for panel_is 900x700 || e2e_fail "a second F11 gave $(e2e_size "$(e2e_panel)")"
xdotool key Escape
e2e_wait_for_exit 120
[ "$(cut -d' ' -f3,4 "$DATA/window.txt")" = "900 700" ] || e2e_fail "the window's size was not kept: $(cat "$DATA/window.txt")"
echo "second run: the setting was kept"

# A data folder that cannot be made: one line says so, with the reason, and
# the game plays on without a word about the settings it cannot keep.
touch "$E2E_OUT/not-a-folder"
export XDG_DATA_HOME="$E2E_OUT/not-a-folder/data"
e2e_start "$PREFIX/bin/snapmaw"
e2e_expect_screen install_09_menu 120 "${MENU[@]}"
xdotool key Escape
e2e_wait_for_exit 120
[ "$(grep -c "cannot be written (a file stands where one of its parent folders should be)" "$E2E_OUT/snapmaw.log")" -eq 1 ] &&
  [ "$(wc -l <"$E2E_OUT/snapmaw.log")" -eq 1 ] ||
  e2e_fail "the unwritable folder was not reported once: $(cat "$E2E_OUT/snapmaw.log")"

[ "$(listing "$PREFIX")" = "$before" ] || e2e_fail "files appeared under the prefix"
[ -z "$(find "$PREFIX" -newer "$E2E_OUT/before-play")" ] || e2e_fail "files changed under the prefix"
echo "1 passed, 0 failed"
