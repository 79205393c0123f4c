# Sourced, not run: what the scripts that drive a real program on a virtual display share (the
# e2e drivers, the Wine tier, bench/idle.sh): polling until something happens, and the display
# (Xvfb), the window manager (openbox) and the system tray (trayer) started in the background.
# Every process started here goes into `pids`, which the caller's exit trap ends with
# end_started. The start_ helpers return 1 when what they wait for does not come; the message
# is the caller's.

pids=()

# wait_for SECONDS COMMAND...: polls the command, its output dropped, until it succeeds; fails
# when the polls of SECONDS run out. A poll every tenth of a second, or every `wait_step`
# tenths where the caller sets it.
wait_for() {
  local step=${wait_step:-1} i
  local tries=$(($1 * 10 / step))
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep "$((step / 10)).$((step % 10))"
  done
  return 1
}

# holds SECONDS COMMAND...: COMMAND succeeds at every look for SECONDS seconds (a look every
# tenth of a second, or every wait_step tenths): a state, once reached, seen to stay.
holds() {
  local step=${wait_step:-1} i
  local tries=$(($1 * 10 / step))
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" >/dev/null 2>&1 || return 1
    sleep "$((step / 10)).$((step % 10))"
  done
  "$@" >/dev/null 2>&1
}

# start_xvfb DISPLAY-FILE [LOG]: Xvfb on a free display, whose number it writes to DISPLAY-FILE;
# once it is up (within ten seconds), DISPLAY names it.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1" >"${2:-/dev/null}" 2>&1 &
  pids+=($!)
  wait_for 10 test -s "$1" || return 1
  export DISPLAY=:$(head -1 "$1")
}

# wm_announced: a window manager has put its check window on the root window.
wm_announced() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

# start_openbox [LOG]: the window manager; returns once it has announced itself. A start that
# has not within ten seconds is ended and made once more (a start that never announced itself,
# on a display that was up, was seen once in CI); 1 when the second does not either. The log
# is appended to, so it keeps both starts.
start_openbox() {
  local attempt pid
  for attempt in 1 2; do
    openbox --sm-disable >>"${1:-/dev/null}" 2>&1 &
    pid=$!
    pids+=("$pid")
    wait_for 10 wm_announced && return 0
    echo "[start $attempt: not announced within ten seconds, ended]" >>"${1:-/dev/null}"
    kill "$pid" 2>/dev/null
  done
  return 1
}

# start_trayer WIDTH [LOG]: the tray, a panel WIDTH pixels wide at the top right; tray_pid is
# its process. The log is appended to, since a tray may be started again. Not waited for: the
# caller checks that it took the tray with a helper of its own.
start_trayer() {
  trayer --edge top --align right --widthtype pixel --width "$1" --height 32 \
    >>"${2:-/dev/null}" 2>&1 &
  tray_pid=$!
  pids+=("$tray_pid")
}

# Ends every process in `pids` and waits for all the shell's children.
end_started() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
