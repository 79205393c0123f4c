# Shared by the e2e drivers (sourced, not run): a user's fresh session on a virtual display
# (Xvfb) with a window manager (openbox), a system tray (trayer) on demand, and the helpers that
# find the program's windows, read its settings and check how it ended.
#
# The driver sets `scenario`, `binary` (the program, an absolute path), `out` (a fresh folder
# of its own) and `here` (the e2e folder), then calls e2e_session TOOL... . Cleanup on exit
# ends the program, every helper process and whatever the driver put in `cleanup_steps`.

# shellcheck source=../lib/virtual_desktop.sh
. "$here/../lib/virtual_desktop.sh"

app=""
cleanup_steps=()
e2e_cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  end_started
  local step
  for step in "${cleanup_steps[@]}"; do eval "$step" >/dev/null 2>&1; done
}
trap e2e_cleanup EXIT
fail() {
  echo "e2e[$scenario]: FAIL: $*" >&2
  [ -f "$out/ombrisk.log" ] && sed 's/^/  ombrisk: /' "$out/ombrisk.log" >&2
  exit 1
}
note() { echo "e2e[$scenario]: $*"; }
skip() {
  echo "e2e[$scenario]: $*: skipped"
  exit 77
}
# need_namespaces: skips, saying why, where network and mount namespaces cannot be had at all:
# not root, or root without CAP_SYS_ADMIN (a default container). Checked once, before anything
# is made: past it, a namespace, a link or a mount that cannot be made is a failure.
need_namespaces() {
  [ "$(id -u)" -eq 0 ] || skip "needs root for network and mount namespaces"
  local caps
  caps=$(awk '/^CapEff:/ { print $2 }' /proc/self/status)
  [ -n "$caps" ] && (((0x$caps >> 21) & 1)) ||
    skip "root without CAP_SYS_ADMIN (effective capabilities ${caps:-unknown}): no namespaces"
}
# metered_link: a network namespace of the scenario's own ($ns, entered with in_ns) holding lo
# and a veth pair, up; frames sent out of veth-peer arrive on veth-metered, whose place in the
# chooser is $position. send_mib N sends N MiB of frames out of veth-peer (1024 frames of 1024
# bytes a MiB). The namespace goes with the cleanup.
metered_link() {
  ns=ombrisk-$scenario-$$
  ip netns add "$ns" 2>"$out/netns.log" || fail "cannot create a network namespace: $(cat "$out/netns.log")"
  cleanup_steps+=("ip netns delete $ns")
  in_ns ip link add veth-metered type veth peer name veth-peer &&
    in_ns ip link set veth-metered up && in_ns ip link set veth-peer up ||
    fail "cannot make a veth pair in a network namespace"
  position=$(($(in_ns ip -o link show | awk -F': ' '{ print $2 }' | sed 's/@.*//' |
    grep -nx veth-metered | cut -d: -f1) - 1))
}
in_ns() { ip netns exec "$ns" "$@"; }
send_mib() {
  in_ns /usr/bin/python3 -c '
import socket, sys
s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW)
s.bind(("veth-peer", 0))
frame = b"\xff" * 6 + b"\x02" * 6 + b"\x88\xb5" + b"x" * 1010  # 1024 bytes, a local ethertype
for _ in range(int(float(sys.argv[1]) * 1024)):
    s.send(frame)' "$1" || fail "could not send frames on veth-peer"
}
# e2e_session TOOL...: checks the tools (besides the display's own), then starts the display
# and the window manager in a fresh HOME and XDG_CONFIG_HOME.
e2e_session() {
  local tool
  for tool in Xvfb openbox trayer xdotool xwininfo xprop import python3 "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  rm -rf "$out"
  mkdir -p "$out/home" "$out/runtime"
  chmod 700 "$out/runtime"

  # Nothing of the caller's desktop leaks in (no session bus either, so the icon goes to the
  # XEmbed tray).
  export HOME=$out/home
  export XDG_CONFIG_HOME=$out/home/.config
  export XDG_RUNTIME_DIR=$out/runtime
  export LC_ALL=C.UTF-8
  export QT_QPA_PLATFORM=xcb
  unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY SESSION_MANAGER QT_SCALE_FACTOR \
    QT_SCREEN_SCALE_FACTORS

  start_xvfb "$out/display" "$out/xvfb.log" || fail "Xvfb did not start"
  if ! start_openbox "$out/openbox.log"; then
    sed 's/^/  openbox: /' "$out/openbox.log" >&2
    fail "openbox did not start"
  fi
}

start_tray() {
  start_trayer 120 "$out/trayer.log"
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
# How many of the program's icons the tray holds.
icon_count() {
  local w count=0
  for w in $(xdotool search --class trayer 2>/dev/null); do
    count=$((count + $(xwininfo -tree -id "$w" | grep -c '("ombrisk" "Ombrisk")')))
  done
  echo "$count"
}
icon_gone() { ! icon_window >/dev/null; }
# The main window, when it is mapped.
main_window() { xdotool search --onlyvisible --name '^Tarvelin' | head -1 | grep .; }
# The program's pop-up menu, while it is open: a window of its own that the window manager does
# not manage (as the docked icon is not, which is left out).
menu_window() {
  local w icon
  icon=$(($(icon_window 2>/dev/null || echo 0)))
  for w in $(xdotool search --onlyvisible --class '^ombrisk$' 2>/dev/null); do
    [ "$w" -eq "$icon" ] && continue
    xwininfo -id "$w" | grep -q 'Override Redirect State: yes' && echo "$w" && return 0
  done
  return 1
}
settings_file() { echo "$XDG_CONFIG_HOME/Vellicor/Vellicor.conf"; }
# setting SECTION KEY: the value in the INI file the program keeps
setting() {
  awk -F= -v section="[$1]" -v key="$2" '
    /^\[/ { in_section = ($0 == section) }
    in_section && $1 == key { sub(/^[^=]*=/, ""); print; found = 1; exit }
    END { exit !found }' "$(settings_file)"
}
# start_program [LAUNCHER...]: the program, through the launcher words if any; the launcher
# must exec it, so that `app` is the program's own process.
start_program() {
  "$@" "$binary" >"$out/ombrisk.log" 2>&1 &
  app=$!
}
alive() { kill -0 "$app" 2>/dev/null; }
# start_again WHAT: the program started once more while `app` runs; it must hand over and end
# with status 0 within a few seconds.
start_again() {
  local again status
  "$binary" >>"$out/again.log" 2>&1 &
  again=$!
  for ((i = 0; i < 50; i++)); do
    kill -0 "$again" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$again" 2>/dev/null; then
    kill -KILL "$again"
    fail "$1 did not end within 5 seconds"
  fi
  wait "$again"
  status=$?
  [ "$status" -eq 0 ] || fail "$1 ended with status $status"
}
# Ends the program with the given action and checks that it ended in order, with status 0.
expect_orderly_end() {
  local status=0
  for ((i = 0; i < 100; i++)); do
    alive || break
    sleep 0.1
  done
  alive && fail "the program did not end after $1"
  wait "$app"
  status=$?
  app=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status after $1"
  note "ended with status 0 after $1"
}
# start_system_bus: a "system" bus of the scenario's own, a second dbus-daemon with a
# configuration of its own that lets this user own any name, on a socket file (a namespace's
# program reaches it too); DBUS_SYSTEM_BUS_ADDRESS names it for the program.
start_system_bus() {
  local bus
  cat >"$out/system-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$out/system-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  bus=$(dbus-daemon --config-file="$out/system-bus.conf" --fork --nopidfile --print-address=1 \
    --print-pid=1) || fail "no system bus"
  export DBUS_SYSTEM_BUS_ADDRESS=${bus%%$'\n'*}
  pids+=("${bus##*$'\n'}")
}
# start_network_manager: the NetworkManager stand-in (tests/linux/network_manager_double.py) on
# the system bus, driven by nm_do; nm_do COMMAND sends it one JSON command and returns once it
# has answered "ok", the signals of the command on the bus (a command over several lines is sent
# as one).
start_network_manager() {
  local reply
  coproc network_manager {
    exec /usr/bin/python3 "$here/../linux/network_manager_double.py" \
      "$DBUS_SYSTEM_BUS_ADDRESS" 2>"$out/network_manager.log"
  }
  pids+=("$network_manager_PID")
  read -r -t 10 reply <&"${network_manager[0]}" || reply=""
  [ "$reply" = ok ] ||
    fail "the NetworkManager stand-in did not start: $(cat "$out/network_manager.log")"
}
nm_do() {
  local reply
  if ! printf '%s\n' "${1//$'\n'/ }" >&"${network_manager[1]}" ||
    ! read -r -t 10 reply <&"${network_manager[0]}"; then
    fail "the NetworkManager stand-in did not answer $1: $(cat "$out/network_manager.log")"
  fi
  [ "$reply" = ok ] || fail "the NetworkManager stand-in answered $1 with $reply"
}
