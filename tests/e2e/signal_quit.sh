#!/usr/bin/env bash
# A termination signal (as at logout or shutdown) ends the game the orderly
# way: a setting changed in Options is in docs/settings.xml afterwards and the
# program ends with status 0. The switch is toggled with a quick click (press
# and release within a few milliseconds), which must press it all the same.
# Usage: signal_quit.sh <snapmaw binary> <output folder>
set -euo pipefail
source "$(dirname "$0")/screens.sh"
e2e_own_display "$@"
# Multi-player off at the start.
e2e_start_play "$1" "$2" "$(e2e_settings 0 1)"

e2e_expect_screen signal_01_menu 120 "${MENU[@]}"
e2e_tap_to signal_02_options 120 "${OPTIONS_BUTTON[@]}" OPTIONS_MULTIPLAYER_OFF
# A quick click, made again only while the options screen was still entering
# (its buttons take no press until then) and nothing changed for a while.
quick_click() { xdotool mousemove --window "$(e2e_panel)" "${OPTION_MULTIPLAYER[@]}" click 1; }
deadline=$((SECONDS + 120))
until quick_click && e2e_wait_for_seconds 15 e2e_shows signal_03_multiplayer_on OPTIONS_MULTIPLAYER_ON; do
  [ "$SECONDS" -lt "$deadline" ] || e2e_fail "quick clicks on the multi-player switch did not turn it on"
done

kill -TERM "$SNAPMAW_PID"
deadline=$((SECONDS + 120))
while kill -0 "$SNAPMAW_PID" 2>/dev/null; do
  [ "$SECONDS" -ge "$deadline" ] && e2e_fail "snapmaw did not end after SIGTERM"
  sleep 0.2
done
status=0
wait "$SNAPMAW_PID" || status=$?
SNAPMAW_PID=""
[ "$status" -eq 0 ] || e2e_fail "snapmaw ended with status $status after SIGTERM (not the orderly quit)"

settings="$(cat "$E2E_APP/docs/settings.xml")"
echo "settings: $settings"
[[ "$settings" == *'<setting1 value="1"/>'* ]] || e2e_fail "the changed switch is not in docs/settings.xml: $settings"
leftovers="$(find "$E2E_APP/docs" -name 'settings.xml.*')"
[ -z "$leftovers" ] || e2e_fail "files left beside the settings: $leftovers"
echo "1 passed, 0 failed"
