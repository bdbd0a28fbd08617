# Sourced by the figures scripts: a scratch folder and an X server of the
# script's own, both gone when the script ends (with the program it ran, if
# it set run_pid). Sets tmp, xvfb_pid, DISPLAY. The caller names the folder:
#   own_xvfb snapmaw-startup
own_xvfb() {
  tmp="$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")"
  xvfb_pid=""
  run_pid=""
  trap own_xvfb_cleanup EXIT
  # The server reports its display number once it takes clients.
  mkfifo "$tmp/displayfd"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1400x1100x24 3>"$tmp/displayfd" >"$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local number=""
  read -r -t 60 number <"$tmp/displayfd" || true
  [[ "$number" =~ ^[0-9]+$ ]] || { echo "Xvfb did not start: $(cat "$tmp/xvfb.log")" >&2; exit 1; }
  export DISPLAY=":$number"
  unset XAUTHORITY
}

own_xvfb_cleanup() {
  [ -n "$run_pid" ] && kill -KILL "$run_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
