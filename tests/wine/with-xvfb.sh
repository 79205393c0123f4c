#!/usr/bin/env bash
# Runs a command on a virtual display of its own with a window manager (openbox: without one
# Wine waits two seconds on every hide), in a fresh Wine session that knows the display.
# usage: with-xvfb.sh command...      (exit 77: Xvfb or openbox missing, skipped)
set -uo pipefail
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "with-xvfb: $tool is not installed: skipped"; exit 77; }
done
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
display_file=$(mktemp)
pids=()
cleanup() {
  "$wineserver" -k 2>/dev/null
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -f "$display_file"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$display_file" ] && break; sleep 0.2; done
[ -s "$display_file" ] || { echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -1 "$display_file")
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
# A Wine session started without a display keeps a desktop process that has none.
"$wineserver" -k 2>/dev/null
"$@"
