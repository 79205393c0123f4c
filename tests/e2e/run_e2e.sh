#!/usr/bin/env bash
# The real ombrisk as a user meets it: a virtual display (Xvfb), a window manager (openbox), a
# system tray (trayer), driven by xdotool, with a fresh HOME and XDG_CONFIG_HOME.
#
#   tray       the tray is there at start: the window stays unmapped and the icon docks; the
#              settings and the autostart entry are as a first start leaves them; a click on
#              the icon maps the window (a screenshot is saved); a restarted tray gets the
#              icon again; SIGTERM, and at later starts
#              SIGINT and SIGHUP, end the program with status 0, the icon gone and the
#              settings written.
#   late-tray  no tray at start: the window is mapped and stays so; a tray started two seconds
#              later gets the icon; the window manager's close (Alt+F4) ends the program with
#              status 0 and the settings written.
#
# usage: run_e2e.sh SCENARIO path/to/ombrisk OUTPUT-FOLDER   (exit 77: a tool is missing)
set -uo pipefail
scenario=$1
binary=$(realpath "$2")
out=$3/$scenario
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb openbox trayer xdotool xwininfo xprop import python3; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is not installed: skipped"; exit 77; }
done

rm -rf "$out"
mkdir -p "$out/home" "$out/runtime"
chmod 700 "$out/runtime"

pids=()
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT
fail() {
  echo "e2e[$scenario]: FAIL: $*" >&2
  [ -f "$out/ombrisk.log" ] && sed 's/^/  ombrisk: /' "$out/ombrisk.log" >&2
  exit 1
}
note() { echo "e2e[$scenario]: $*"; }
# wait_for SECONDS COMMAND...: polls the command until it succeeds
wait_for() {
  local tries=$(($1 * 10))
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# A user's fresh session: nothing of the caller's desktop leaks in (no session bus either, so
# the icon goes to the XEmbed tray).
export HOME=$out/home
export XDG_CONFIG_HOME=$out/home/.config
export XDG_RUNTIME_DIR=$out/runtime
export LC_ALL=C.UTF-8
export QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY SESSION_MANAGER QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
pids+=($!)
wait_for 10 test -s "$out/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$out/display")
openbox --sm-disable >"$out/openbox.log" 2>&1 &
pids+=($!)
wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
  fail "openbox did not start"

start_tray() {
  trayer --edge top --align right --widthtype pixel --width 120 --height 32 \
    >>"$out/trayer.log" 2>&1 &
  tray_pid=$!
  pids+=($tray_pid)
  wait_for 10 python3 "$here/tray_owner.py" || fail "trayer did not take the system tray"
}
# The icon's window, docked somewhere inside one of the tray's windows.
icon_window() {
  local w
  for w in $(xdotool search --class trayer 2>/dev/null); do
    xwininfo -tree -id "$w" | awk '/\("ombrisk" "Ombrisk"\)/ { print $1; exit }' | grep . && return 0
  done
  return 1
}
# The main window, when it is mapped.
main_window() { xdotool search --onlyvisible --name '^Tarvelin' | head -1 | grep .; }
# setting SECTION KEY: the value in the INI file the program keeps
setting() {
  awk -F= -v section="[$1]" -v key="$2" '
    /^\[/ { in_section = ($0 == section) }
    in_section && $1 == key { sub(/^[^=]*=/, ""); print; found = 1; exit }
    END { exit !found }' "$XDG_CONFIG_HOME/Vellicor/Vellicor.conf"
}
start_program() {
  "$binary" >"$out/ombrisk.log" 2>&1 &
  app=$!
}
# Ends the program with the given action and checks that it ended in order, with status 0.
expect_orderly_end() {
  local status=0
  for ((i = 0; i < 100; i++)); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app" 2>/dev/null && fail "the program did not end after $1"
  wait "$app"
  status=$?
  app=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status after $1"
  note "ended with status 0 after $1"
}
check_first_start_settings() {
  local conf=$XDG_CONFIG_HOME/Vellicor/Vellicor.conf
  [ -f "$conf" ] || fail "no settings file at $conf"
  [ "$(setting Config interf1)" = 0 ] || fail "interf1 is '$(setting Config interf1)', not 0"
  [ "$(setting Config AutoStart)" = 1 ] || fail "AutoStart is '$(setting Config AutoStart)', not 1"
  # Today's date in the short date format of the C locale: day, month and year as numbers.
  local first_run day month year
  first_run=$(setting FirstRun data) || fail "no FirstRun date"
  read -r day month year <<<"$(tr -c '0-9\n' ' ' <<<"$first_run")"
  [ "$((10#$day))" -eq "$(date +%-d)" ] && [ "$((10#$month))" -eq "$(date +%-m)" ] &&
    [ "$((10#$year))" -eq "$(date +%Y)" ] || fail "FirstRun holds '$first_run', not today"
  note "settings: interf1=0, AutoStart=1, FirstRun=$first_run"

  local entry=$XDG_CONFIG_HOME/autostart/Ombrisk.desktop
  [ -f "$entry" ] || fail "no autostart entry at $entry"
  grep -qx 'Type=Application' "$entry" || fail "the autostart entry has no Type=Application"
  case $binary in
    *[\"\`\$\\%]*) grep -q '^Exec=' "$entry" || fail "the autostart entry has no Exec" ;;
    *) grep -qxF "Exec=\"$binary\"" "$entry" || fail "Exec does not name $binary: $(grep Exec "$entry")" ;;
  esac
  note "autostart entry: $(grep '^Exec=' "$entry")"
}

case $scenario in
  tray)
    start_tray
    start_program
    wait_for 10 icon_window || fail "the icon did not dock in the tray"
    icon=$(icon_window)
    note "icon docked in the tray as window $icon"
    # Start-up ends hidden: the window is never mapped while the icon stands for it.
    sleep 0.5
    main_window && fail "the window is mapped after start-up"
    check_first_start_settings

    xdotool mousemove --window "$icon" 8 8 click 1
    wait_for 5 main_window || fail "a click on the icon did not map the window"
    window=$(main_window)
    xwininfo -id "$window" | grep -q 'Width: 295' || fail "the window is not 295 pixels wide"
    xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
      fail "the window asks for a taskbar button"
    sleep 0.5  # a few ticks of the display
    import -window root "$out/screenshot.png" || fail "no screenshot"
    note "screenshot: $out/screenshot.png"

    # The tray restarts (a desktop shell restarting): the icon docks in the new one.
    kill "$tray_pid"
    wait "$tray_pid" 2>/dev/null
    wait_for 5 sh -c '! python3 "$0"' "$here/tray_owner.py" || fail "trayer did not go away"
    start_tray
    wait_for 10 icon_window || fail "the icon did not dock in the restarted tray"
    note "the tray restarted: icon docked again as window $(icon_window)"

    kill -TERM "$app"
    expect_orderly_end SIGTERM
    icon_window && fail "the icon is still in the tray"
    [ "$(setting Config text1.text)" = 0.0 ] && [ "$(setting Config text2.text)" = 0.0 ] ||
      fail "the prices were not written at the end"
    [ "$(setting Config interf1)" = 0 ] || fail "interf1 changed at the end"

    # The other termination signals end it in order too; a start with settings stays hidden.
    for signal in INT HUP; do
      start_program
      wait_for 10 icon_window || fail "the icon did not dock again"
      main_window && fail "the window is mapped after a start with settings"
      sed -i 's/^text2.text=.*/text2.text=gone/' "$XDG_CONFIG_HOME/Vellicor/Vellicor.conf"
      kill -"$signal" "$app"
      expect_orderly_end "SIG$signal"
      icon_window && fail "the icon is still in the tray after SIG$signal"
      [ "$(setting Config text2.text)" = 0.0 ] || fail "the prices were not written after SIG$signal"
    done
    ;;

  late-tray)
    start_program
    wait_for 10 main_window || fail "without a tray the window is not mapped"
    sleep 2
    main_window || fail "without a tray the window did not stay mapped"
    check_first_start_settings
    note "no tray: the window stays mapped"

    start_tray
    wait_for 10 icon_window || fail "the icon did not dock in the tray that appeared later"
    note "the tray appeared: icon docked as window $(icon_window)"
    main_window || fail "the window was hidden when the icon docked"

    window=$(main_window)
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool key --clearmodifiers alt+F4
    expect_orderly_end "the window manager's close"
    [ "$(setting Config text1.text)" = 0.0 ] || fail "the prices were not written at the end"
    ;;

  *)
    echo "usage: $0 tray|late-tray path/to/ombrisk output-folder" >&2
    exit 2
    ;;
esac
note "passed"
