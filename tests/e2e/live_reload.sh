#!/usr/bin/env bash
# Live reload: with --watch, saving the main menu's layout with a new label
# colour shows that colour on the running menu; saving a broken version keeps
# the last good one on screen and names the broken line.
# Usage: live_reload.sh <snapmaw binary> <output folder>
set -euo pipefail
source "$(dirname "$0")/screens.sh"
e2e_own_display "$@"

BINARY="$1"
E2E_OUT="$2"
mkdir -p "$E2E_OUT"

# A content folder of this test's own: the layout is edited in place.
e2e_app "$BINARY"
rm "$E2E_APP/res"
cp -r "$(dirname "$BINARY")/res" "$E2E_APP/res"
LAYOUT="$E2E_APP/res/layout_mainmenu.xml"

ALSOFT_DRIVERS=null "$E2E_APP/snapmaw" --watch >"$E2E_OUT/snapmaw.log" 2>&1 &
SNAPMAW_PID=$!
e2e_wait "the snapmaw window to be mapped" 60 e2e_find_window
e2e_expect_screen live_menu 120 "${MENU[@]}"

# Magenta pixels where the Play label stands (it is drawn white at first).
magenta_in_play_label() {
  e2e_panel_shot "$E2E_OUT/$1.png"
  /usr/bin/convert "$E2E_OUT/$1.png" -crop 220x70+350+637 +repage \
    -fx '(r>0.75 && g<0.35 && b>0.75) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:
}
before="$(magenta_in_play_label live_before)"
[ "$before" -eq 0 ] || e2e_fail "the Play label shows $before magenta pixels before any edit"

# The labels' colour, saved as an editor does (a new file moved over the old).
grep -q '<item id="label_\$0">' "$LAYOUT" || e2e_fail "the menu layout has no label item to edit"
sed 's/\(<item id="label_\$0">.*\)<color value="#[0-9a-fA-F]*"\/>/\1<color value="#ff00ff"\/>/' "$LAYOUT" >"$LAYOUT.new"
mv "$LAYOUT.new" "$LAYOUT"
label_is_magenta() { [ "$(magenta_in_play_label live_after)" -gt 40 ]; }
e2e_wait "the Play label to turn magenta" 120 label_is_magenta
grep -q "layout_mainmenu.xml: reloaded" "$E2E_OUT/snapmaw.log" || e2e_fail "no reload in the log"

# A broken save: an unknown element on a line of its own before the coords.
# The screen keeps the magenta labels and the log names the line.
line="$(grep -n '<coords' "$LAYOUT" | head -n 1 | cut -d: -f1)"
sed "${line}i <colour value=\"#00ff00\"/>" "$LAYOUT" >"$LAYOUT.new"
mv "$LAYOUT.new" "$LAYOUT"
broken_is_reported() { grep -q "layout_mainmenu.xml:$line: error: unknown element <colour>" "$E2E_OUT/snapmaw.log"; }
e2e_wait "the broken layout to be reported at line $line" 120 broken_is_reported
grep -q "layout_mainmenu.xml: kept the previous version" "$E2E_OUT/snapmaw.log" || e2e_fail "no note of the kept version"
sleep 0.5
[ "$(magenta_in_play_label live_kept)" -gt 40 ] || e2e_fail "the broken save changed the screen"

kill -0 "$SNAPMAW_PID" || e2e_fail "snapmaw ended during the test"
echo "live reload: the new colour showed, the broken save was refused"
