#!/usr/bin/env bash
# Runs a command on a virtual display of its own with a window manager (openbox: without one
# Wine waits two seconds on every hide), in a fresh Wine session that knows the display.
# usage: with-xvfb.sh command...      (exit 77: Xvfb, openbox or xprop missing, skipped)
set -uo pipefail
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "with-xvfb: $tool is not installed: skipped"; exit 77; }
done
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
# shellcheck source=../lib/virtual_desktop.sh
. "$(dirname "$0")/../lib/virtual_desktop.sh"
display_file=$(mktemp)
cleanup() {
  "$wineserver" -k 2>/dev/null
  end_started
  rm -f "$display_file"
}
trap cleanup EXIT

start_xvfb "$display_file" || { echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
start_openbox || { echo "with-xvfb: openbox did not start" >&2; exit 1; }
# A Wine session started without a display keeps a desktop process that has none.
"$wineserver" -k 2>/dev/null
"$@"
