# Shared by the tests that run the window program under Xvfb; sourced, not
# run. Needs work (a scratch folder) and a give_up function.

# wait_until SECONDS COMMAND...: true as soon as COMMAND succeeds.
wait_until() {
  local tries=$(($1 * 10))
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# start_xvfb: an X server on a free display, which DISPLAY names; SDL is
# told to use it.
xvfb_pid=""
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
  xvfb_pid=$!
  wait_until 10 test -s "$work/display" || give_up "Xvfb did not start: $(cat "$work/xvfb.err")"
  export DISPLAY=":$(cat "$work/display")"
  export SDL_VIDEODRIVER=x11
  unset WAYLAND_DISPLAY
}

# stop_xvfb: Xvfb is asked to stop, so that it removes its lock and socket.
stop_xvfb() {
  [[ -n $xvfb_pid ]] || return 0
  kill -TERM "$xvfb_pid" 2>/dev/null
  for _ in {1..30}; do kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
}
