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
#              later gets the icon and the window, untouched, is unmapped (a logon that starts
#              the program before the panel); a click on the icon maps it again; the window
#              manager's close (Alt+F4) ends the program with status 0 and the settings written.
#   late-tray-touched
#              no tray at start, and a price typed into the window: the price is stored without
#              closing the window (SIGKILL keeps it), and the window stays mapped when a tray
#              appears, as the user is using it.
#   no-tray    no tray at start: the window has a taskbar entry; the hide button minimises it
#              and it stays listed by the window manager with a taskbar entry, and comes back
#              when activated; once a tray appears and the icon docks, the entry goes.
#   menu-dismissed
#              the icon's menu dismissed with Escape; then, three times, the window shown from
#              the icon and hidden with its button, the menu opened at once and dismissed: the
#              window stays unmapped (no empty frame, no taskbar entry); the menu's "Restore", chosen from
#              the keyboard, then shows it painted and without a taskbar entry.
#   second-start
#              a second start while the first copy runs hidden behind its icon ends with status 0
#              within a few seconds and the first copy maps its window, one icon in the tray; a
#              third start while the window is up changes nothing; the first copy killed
#              (SIGKILL, its socket left behind), the next start docks its icon and is the copy a
#              later start hands over to.
#
# usage: run_e2e.sh SCENARIO path/to/ombrisk OUTPUT-FOLDER   (exit 77: a tool is missing)
set -uo pipefail
scenario=$1
binary=$(realpath "$2")
out=$3/$scenario
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=e2e_lib.sh
. "$here/e2e_lib.sh"
e2e_session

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
    holds 1 eval '! main_window' || fail "the window is mapped after start-up"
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
    holds 2 main_window || fail "without a tray the window did not stay mapped"
    check_first_start_settings
    note "no tray: the window stays mapped"

    window=$(main_window)
    start_tray
    wait_for 10 icon_window || fail "the icon did not dock in the tray that appeared later"
    icon=$(icon_window)
    note "the tray appeared: icon docked as window $icon"
    wait_for 5 eval '! main_window' || fail "the window stayed mapped when the icon docked"
    xwininfo -id "$window" | grep -q 'Map State: IsUnMapped' ||
      fail "the window is not unmapped: $(xwininfo -id "$window" | grep 'Map State')"
    note "the window went with the icon docked: $(xwininfo -id "$window" | grep 'Map State')"

    xdotool mousemove --window "$icon" 8 8 click 1
    wait_for 5 main_window || fail "a click on the icon did not map the window"
    window=$(main_window)
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool key --clearmodifiers alt+F4
    expect_orderly_end "the window manager's close"
    [ "$(setting Config text1.text)" = 0.0 ] || fail "the prices were not written at the end"
    ;;

  late-tray-touched)
    start_program
    wait_for 10 main_window || fail "without a tray the window is not mapped"
    window=$(main_window)
    # The first control in the tab order, a price box, has the focus.
    timeout 5 xdotool windowactivate --sync "$window" 2>/dev/null ||
      fail "the window could not be activated"
    xdotool type --window "$window" --delay 100 75
    wait_for 5 sh -c 'grep -q "^text2.text=.*75" "$0"' "$(settings_file)" ||
      fail "the typed price was not stored: $(grep text2 "$(settings_file)")"
    note "typed price stored: $(grep '^text2.text=' "$(settings_file)")"

    start_tray
    wait_for 10 icon_window || fail "the icon did not dock in the tray that appeared later"
    holds 1 main_window || fail "the window the user typed into was hidden when the icon docked"
    note "the icon docked and the window the user was using stays mapped"

    kill -KILL "$app"
    wait "$app" 2>/dev/null
    app=""
    grep -q '^text2.text=.*75' "$(settings_file)" || fail "the typed price was lost to SIGKILL"
    ;;

  no-tray)
    start_program
    wait_for 10 main_window || fail "without a tray the window is not mapped"
    window=$(main_window)
    state() { xprop -id "$window" _NET_WM_STATE; }
    skips_taskbar() { state | grep -q _NET_WM_STATE_SKIP_TASKBAR; }
    minimised() { state | grep -q _NET_WM_STATE_HIDDEN; }
    # Once the window manager lists the window, its state is the one it keeps.
    managed() { xprop -root _NET_CLIENT_LIST | tr -s ', ' '\n' | grep -qix "$(printf '0x%x' "$window")"; }
    wait_for 5 managed || fail "the window manager does not list the window"
    holds 1 eval '! skips_taskbar' || fail "without a tray the window has no taskbar entry: $(state)"

    # The hide button, in the middle of its layout rectangle (3480, 480, 855, 375 twips) at
    # 96 dpi: (3480 + 855 / 2) / 15 and (480 + 375 / 2) / 15.
    xdotool mousemove --window "$window" 260 44 click 1
    wait_for 5 minimised || fail "the hide button did not minimise the window: $(state)"
    listed=$(printf '0x%x' "$window")
    xprop -root _NET_CLIENT_LIST | tr -s ', ' '\n' | grep -qix "$listed" ||
      fail "the minimised window $listed is not in the window manager's list"
    skips_taskbar && fail "the minimised window has no taskbar entry: $(state)"
    note "hidden without a tray: minimised, listed, with a taskbar entry"

    timeout 5 xdotool windowactivate --sync "$window" 2>/dev/null ||
      fail "the window could not be activated"
    wait_for 5 eval '! minimised' || fail "the activated window stays minimised: $(state)"
    main_window >/dev/null || fail "the activated window is not shown"
    note "activated: the window is back"

    start_tray
    wait_for 10 icon_window || fail "the icon did not dock in the tray that appeared"
    wait_for 5 skips_taskbar || fail "with the icon docked the window keeps its taskbar entry"
    note "the icon docked: the taskbar entry is gone ($(state))"

    kill -TERM "$app"
    expect_orderly_end SIGTERM
    ;;

  menu-dismissed)
    start_tray
    start_program
    wait_for 10 icon_window || fail "the icon did not dock in the tray"
    icon=$(icon_window)
    open_menu() {
      xdotool mousemove --window "$icon" 8 8 click 3
      wait_for 5 menu_window || fail "a right click on the icon did not open the menu"
    }
    dismiss_menu() {
      xdotool key Escape
      wait_for 5 eval '! menu_window' || fail "Escape did not close the menu"
    }
    open_menu
    dismiss_menu
    main_window && fail "the window is mapped after the menu was dismissed"

    # Shown from the icon, hidden with its button (see no-tray), and the menu opened straight
    # away, while the window manager is still taking the window down; three rounds, as that
    # race does not always go the same way.
    for round in 1 2 3; do
      xdotool mousemove --window "$icon" 8 8 click 1
      wait_for 5 main_window || fail "a click on the icon did not map the window (round $round)"
      window=$(main_window)
      xdotool mousemove --window "$window" 260 44 click 1
      wait_for 5 eval '! main_window' || fail "the hide button did not unmap the window (round $round)"
      open_menu
      dismiss_menu
      holds 1 eval '! main_window' || fail "an empty window is mapped after the menu (round $round): $(xprop -id "$(main_window)" _NET_WM_STATE)"
      xwininfo -id "$window" | grep -q 'Map State: IsUnMapped' ||
        fail "the window is not unmapped (round $round): $(xwininfo -id "$window" | grep 'Map State')"
    done
    note "the menu dismissed after each hide: the window stays unmapped"

    open_menu
    xdotool key r
    wait_for 5 main_window || fail "Restore did not show the window"
    window=$(main_window)
    xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
      fail "the restored window asks for a taskbar button: $(xprop -id "$window" _NET_WM_STATE)"
    sleep 0.5
    import -window "$window" "$out/restored.png" || fail "no screenshot of the window"
    # Painted: captions, boxes and buttons in several colours, not one flat unpainted frame.
    colours=$(convert "$out/restored.png" -format %k info:)
    [ "$colours" -ge 8 ] || fail "the restored window looks unpainted ($colours colours)"
    note "Restore shows the window painted ($colours colours) without a taskbar entry"
    kill -TERM "$app"
    expect_orderly_end SIGTERM
    ;;

  second-start)
    start_tray
    start_program
    wait_for 10 icon_window || fail "the icon did not dock in the tray"
    holds 1 eval '! main_window' || fail "the window is mapped after start-up"

    start_again "a second start"
    wait_for 5 main_window || fail "a second start did not map the first copy's window"
    alive || fail "the first copy ended at a second start"
    [ "$(icon_count)" -eq 1 ] || fail "$(icon_count) icons in the tray after a second start"
    note "a second start ended with status 0 and the first copy's window is mapped"

    start_again "a third start, the window up"
    main_window >/dev/null || fail "the window went away at a third start"
    [ "$(icon_count)" -eq 1 ] || fail "$(icon_count) icons in the tray after a third start"

    # The socket is the user's alone; a line that never ends is dropped (the connection closed
    # at once, not left hanging), a line of other words answered and otherwise ignored, and the
    # copy goes on answering starts.
    sockets=("$XDG_RUNTIME_DIR"/ombrisk-*.socket)
    [ "$(stat -c %a "${sockets[0]}")" = 600 ] || fail "the socket's mode is $(stat -c %a "${sockets[0]}")"
    answers=$(python3 - "${sockets[0]}" <<'PY'
import socket
import sys

def ask(payload):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(3)
    s.connect(sys.argv[1])
    s.sendall(payload)
    try:
        return s.recv(64)
    except ConnectionResetError:  # closed with the rest of the line unread
        return b""
    except socket.timeout:
        return b"(none)"

print(ask(b"x" * 200), ask(b"hide\n"))
PY
) || fail "could not talk to the socket"
    [ "$answers" = "b'' b'shown\\n'" ] || fail "the copy answered $answers"
    alive || fail "the first copy ended at words that are no request"
    start_again "a start after those words"
    [ "$(icon_count)" -eq 1 ] || fail "$(icon_count) icons in the tray after those words"

    # A killed copy leaves its socket behind: it must not keep the next start from running.
    kill -KILL "$app"
    wait "$app" 2>/dev/null
    app=""
    wait_for 5 icon_gone || fail "the killed copy's icon stayed"
    sockets=("$XDG_RUNTIME_DIR"/ombrisk-*.socket)
    [ -S "${sockets[0]}" ] || fail "no socket left by the killed copy in $XDG_RUNTIME_DIR"
    start_program
    wait_for 10 icon_window || fail "after a killed copy the next start did not dock its icon"
    alive || fail "after a killed copy the next start ended"
    holds 1 eval '! main_window' || fail "the window is mapped after a start with settings"
    note "after SIGKILL the next start runs, its icon docked"

    start_again "a start after the restart"
    wait_for 5 main_window || fail "the restarted copy did not map its window at a second start"
    [ "$(icon_count)" -eq 1 ] || fail "$(icon_count) icons in the tray at the end"
    kill -TERM "$app"
    expect_orderly_end SIGTERM
    ;;

  *)
    echo "usage: $0 tray|late-tray|late-tray-touched|no-tray|menu-dismissed|second-start path/to/ombrisk output-folder" >&2
    exit 2
    ;;
esac
note "passed"
