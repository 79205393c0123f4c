#!/usr/bin/env bash
# Ombrisk.exe as a user meets it, under Wine on a virtual display with a window manager
# (openbox: without one Wine waits two seconds on every hide) and a system tray (trayer):
# it starts hidden with its icon docked in the tray, a click on the icon shows the window
# (a screenshot is saved), a price typed into the window and the close button end up in the
# registry with the other settings, and the Run value holds the quoted path. Started again, it
# runs hidden, also when another program took the session mutex's name first; a second start
# then ends with status 0 and the running copy's window comes up.
# Last, a copy of it beside planted DLLs (OMBRISK_PLANTED_DLL, when given) loads none of them.
# usage: e2e.sh path/to/Ombrisk.exe output-folder [runner]   (exit 77: a tool is missing, skipped)
# The runner starts the program: scripts/wine-run (wine64) unless given, scripts/wine32-run for
# the i686 build. The registry is read and cleared with wine64's reg (scripts/wine-run) either
# way: the i686 build's prefix is a 64-bit one with its WoW64 side, and HKCU\Software is one
# for 32-bit and 64-bit programs. OMBRISK_WINE_SLOWDOWN (default 1) stretches the waits for
# the program: under an emulated 32-bit loader it starts in a minute or two, then runs slower.
set -uo pipefail
exe=$(realpath "$1")
out=$2
here=$(cd "$(dirname "$0")" && pwd)
run=$here/../../scripts/wine-run
program_run=${3:-$run}
slow=${OMBRISK_WINE_SLOWDOWN:-1}
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.log "$out"/display

for tool in Xvfb openbox trayer xdotool xwininfo xprop import python3 flock; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is not installed: skipped"; exit 77; }
done

# The build's own prefix, as scripts/wine-run finds it.
dir=$(dirname "$exe")
while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
export WINEPREFIX=${WINEPREFIX:-$dir/wineprefix}
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

# shellcheck source=../lib/virtual_desktop.sh
. "$here/../lib/virtual_desktop.sh"
# A poll every fifth of a second: several of them walk Wine's whole window tree.
wait_step=2

app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  "$wineserver" -k 2>/dev/null
  end_started
}
trap cleanup EXIT
fail() { echo "e2e: FAIL: $*" >&2; exit 1; }

start_xvfb "$out/display" "$out/xvfb.log" || fail "Xvfb did not start"
start_openbox "$out/openbox.log" || fail "openbox did not start (see $out/openbox.log)"
start_trayer 100 "$out/trayer.log"
wait_for 10 python3 "$here/x11.py" tray-owner || fail "trayer did not take the system tray"

# A first start: no settings, no Run value. A Wine session left from a run without a display
# would keep its tray-less desktop process, so it is ended first.
"$wineserver" -k 2>/dev/null
"$run" reg delete 'HKCU\Software\Vellicor' /f >/dev/null 2>&1
"$run" reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Ombrisk /f >/dev/null 2>&1

(cd "$out" && exec "$program_run" "$exe") >"$out/ombrisk.log" 2>&1 &
app=$!

window=""
find_window() { window=$(xdotool search --name '^Tarvelin' 2>/dev/null | head -1); [ -n "$window" ]; }
# The docked icon: Wine's icon window inside trayer's panel; prints "x y" of its centre. The
# tree is read whole first: awk stops at the icon, and under pipefail the writer it left
# (killed by SIGPIPE) would make the answer a failure.
icon_centre() {
  local tree
  tree=$(xwininfo -root -tree) || return 1
  awk '
    /"panel"/ { indent = match($0, /[^ ]/); inside = 1; next }
    inside && match($0, /[^ ]/) <= indent { exit }
    inside && /explorer\.exe/ {
      split($(NF - 1), size, /[x+]/); split($NF, at, /\+/)
      print at[2] + int(size[1] / 2), at[3] + int(size[2] / 2); found = 1; exit }
    END { exit !found }' <<<"$tree"
}
mapped() { xwininfo -id "$window" | grep -q "Map State: IsViewable"; }

# A program that ended (a loader that never reached it, a crash at start) shows no window:
# the wait ends at once with what it printed, not after the window's whole allowance.
window_or_end() { find_window || ! kill -0 "$app" 2>/dev/null; }
wait_for $((60 * slow)) window_or_end
if ! find_window; then
  kill -0 "$app" 2>/dev/null && fail "no window appeared"
  fail "the program ended before its window appeared: $(tail -5 "$out/ombrisk.log")"
fi
wait_for $((30 * slow)) icon_centre || fail "the tray icon was not docked"
unmapped() { ! mapped; }
holds "$slow" unmapped || fail "the window is shown after start-up; it should start hidden"
echo "e2e: started hidden, icon docked at $(icon_centre)"
import -window root "$out/ombrisk-hidden.png"

# Wine's icon window may let the very first click after docking pass unseen: a few tries.
# Sets `shown` to the click that showed the window, empty when none did.
click_icon() {
  shown=""
  local attempt x y
  for attempt in 1 2 3; do
    read -r x y < <(icon_centre)
    xdotool mousemove 1 1
    sleep 0.3
    xdotool mousemove "$x" "$y"
    sleep 0.3
    xdotool click 1
    if wait_for $((4 * slow)) mapped; then shown=$attempt; return 0; fi
  done
  return 1
}
click_icon || fail "a click on the tray icon did not show the window"
echo "e2e: a click on the icon showed the window (click $shown)"

# The focus is on the outgoing price box when the window is first shown.
xdotool windowactivate --sync "$window" >/dev/null 2>&1
sleep "$slow"
xdotool key --delay 50 End BackSpace BackSpace BackSpace
xdotool type --delay 50 "2.5"
# Tab goes on to the incoming price box, the next in the focus order.
xdotool key --delay 50 Tab End BackSpace BackSpace BackSpace
xdotool type --delay 50 "1.5"
sleep $((2 * slow))  # a few ticks: the captions and the tip follow the chosen interface
import -window root "$out/ombrisk-shown.png"
echo "e2e: screenshot $out/ombrisk-shown.png"

# Closes the window as its close button does and waits for the program to end with status 0.
close_and_end() {
  python3 "$here/x11.py" close "$window"
  wait_for $((20 * slow)) bash -c "! kill -0 $app" || fail "the program did not end on WM_CLOSE"
  wait "$app"
  status=$?
  app=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

close_and_end
icon_gone() { ! icon_centre; }
wait_for $((10 * slow)) icon_gone || fail "the tray icon stayed after the program ended"
echo "e2e: WM_CLOSE ended the program and took its tray icon away"

# The registry as the next start will find it.
query() { "$run" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print; found = 1 } END { exit !found }'; }
expect() {
  local got
  got=$(query "$1" "$2") || fail "$1\\$2 is missing"
  [ "$got" = "$3" ] || fail "$1\\$2 is '$got', expected '$3'"
  echo "e2e: $1\\$2 = $got"
}
config='HKCU\Software\Vellicor\Config'
expect "$config" interf1 0
expect "$config" text1.text 1.5
expect "$config" text2.text 2.5
expect "$config" AutoStart 1
first_run=$(query 'HKCU\Software\Vellicor\FirstRun' data) || fail "FirstRun\\data is missing"
case "$first_run" in
  "$(date +%-m/%-d/%Y)" | "$(date +%d.%m.%Y)") echo "e2e: FirstRun\\data = $first_run" ;;
  *) fail "FirstRun\\data is '$first_run', not today's date" ;;
esac
expect 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' Ombrisk "\"Z:${exe//\//\\}\""

# The command line: a ledger of today's 1 MiB received on eth-e2e, reported as JSON on the
# standard output the program was given, with no window.
roaming=$(find "$WINEPREFIX/drive_c/users" -maxdepth 3 -type d -name Roaming 2>/dev/null | head -1)
[ -n "$roaming" ] || fail "no AppData\\Roaming in the prefix"
mkdir -p "$roaming/Vellicor"
printf 'date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,last_sent_octets,last_seen,uncounted_readings,last_interface_index\r\n%s,eth-e2e,1048576,0,1.5,,,,,,\r\nend,,,,,,,,,,\r\n' \
  "$(date +%F)" >"$roaming/Vellicor/ledger.csv"
"$run" reg delete "$config" /v interf1.name /f >/dev/null 2>&1
"$program_run" "$exe" --report=json >"$out/report.json" 2>"$out/report.log"
status=$?
[ "$status" -eq 0 ] || fail "--report=json ended with status $status: $(cat "$out/report.log")"
python3 -c 'import json, sys
r = json.load(open(sys.argv[1]))
sys.exit(0 if r["interface"] == "eth-e2e" and r["received_octets"] == 1048576 and r["cost_roubles"] == 1.5 else 1)' \
  "$out/report.json" || fail "--report=json printed no sound report: $(cat "$out/report.json")"
grep -q 'damaged' "$out/report.log" && fail "a sound ledger was reported damaged: $(cat "$out/report.log")"
echo "e2e: --report=json printed the ledger's figures"
"$program_run" "$exe" --bogus >"$out/usage.out" 2>"$out/usage.log"
status=$?
[ "$status" -eq 2 ] || fail "an unknown option ended with status $status, not 2"
grep -q '^Usage: Ombrisk.exe' "$out/usage.log" || fail "an unknown option printed no usage: $(cat "$out/usage.log")"
echo "e2e: an unknown option printed the usage and ended with status 2"
# One copy per session: a start while a copy runs hidden hands over to it and ends. The copy
# itself starts while another program holds the session mutex's name (OMBRISK_SQUATTER, when
# given): no copy's window answers, so it runs on its own all the same.
squat=""
squatted=""
if [ -n "${OMBRISK_SQUATTER:-}" ]; then
  squat=$out/squat
  squatted=" (another program holding the mutex's name)"
  rm -rf "$squat"
  mkdir -p "$squat"
  (cd "$squat" && exec "$program_run" "$OMBRISK_SQUATTER") >"$out/squatter.log" 2>&1 &
  squatter=$!
  wait_for $((60 * slow)) test -f "$squat/held" || fail "the squatter did not take the mutex's name"
fi
(cd "$out" && exec "$program_run" "$exe") >"$out/ombrisk-next.log" 2>&1 &
app=$!
window=""
wait_for $((60 * slow)) window_or_end
find_window || fail "no window appeared at the next start$squatted"
wait_for $((30 * slow)) icon_centre || fail "the tray icon was not docked at the next start$squatted"
[ -n "$squat" ] && echo "e2e: another program held the mutex's name, and the start ran on its own"
holds "$slow" unmapped || fail "the window is shown after a start with settings"
(cd "$out" && exec "$program_run" "$exe") >"$out/ombrisk-second.log" 2>&1 &
second=$!
wait_for $((30 * slow)) bash -c "! kill -0 $second" || fail "a second start did not end"
wait "$second"
status=$?
[ "$status" -eq 0 ] || fail "a second start ended with status $status"
wait_for $((5 * slow)) mapped || fail "a second start did not show the running copy's window"
kill -0 "$app" 2>/dev/null || fail "the running copy ended at a second start"
echo "e2e: a second start ended with status 0 and the running copy's window came up"
close_and_end
if [ -n "$squat" ]; then
  touch "$squat/release"
  wait_for $((30 * slow)) bash -c "! kill -0 $squatter" || fail "the squatter did not end"
fi

# No DLL from the program's folder or the one it starts in: a copy of the program in a folder
# of its own (a Downloads folder) with OMBRISK_PLANTED_DLL beside it and in the folder it
# starts in, under the names of the system DLLs it uses that are no KnownDLLs. Wine takes its
# own built-in DLL wherever the search finds a file of that name, unless told to prefer the
# file: told so here, it loads a planted copy that the search reaches (an iphlpapi.dll beside
# the program is loaded without the restricted search; the common controls come from the
# side-by-side store the manifest names either way). The window and the docked icon show that
# the interface table was read and the common controls set up.
if [ -n "${OMBRISK_PLANTED_DLL:-}" ]; then
  downloads=$out/downloads
  rm -rf "$downloads"
  mkdir -p "$downloads/start"
  cp "$exe" "$downloads/Ombrisk.exe"
  for dll in iphlpapi comctl32; do
    cp "$OMBRISK_PLANTED_DLL" "$downloads/$dll.dll"
    cp "$OMBRISK_PLANTED_DLL" "$downloads/start/$dll.dll"
  done
  (cd "$downloads/start" &&
    WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;iphlpapi,comctl32=n,b" \
      exec "$program_run" "$downloads/Ombrisk.exe") >"$out/ombrisk-planted.log" 2>&1 &
  app=$!
  window=""
  wait_for $((60 * slow)) window_or_end
  find_window || fail "no window appeared for the program beside the planted DLLs"
  # A planted IP Helper has no GetIfTable: the reader's message box would stop the start-up
  # before the icon is added, so the marks are looked at whether the icon came or not.
  docked=yes
  wait_for $((30 * slow)) icon_centre || docked=""
  # A few ticks, each reading the table, and no planted DLL loaded at any of them.
  no_marks() { ! compgen -G "$downloads/*.loaded" && ! compgen -G "$downloads/start/*.loaded"; }
  holds $((2 * slow)) no_marks ||
    fail "a planted DLL was loaded: $(cd "$downloads" && ls ./*.loaded start/*.loaded 2>/dev/null)"
  [ -n "$docked" ] || fail "the tray icon was not docked beside the planted DLLs"
  click_icon || fail "a click on the tray icon did not show the window beside the planted DLLs"
  close_and_end
  echo "e2e: no DLL planted beside the program or in its starting folder was loaded"
fi
echo "e2e: passed"
