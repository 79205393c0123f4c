# Sourced after e2e_lib.sh and e2e_session: a private session bus and the XFCE panel on it, a
# StatusNotifierItem host, with the helpers that read the program's item over D-Bus.

# start_bus: the session bus, ours alone, on a socket file (abstract sockets do not reach into
# a network namespace); the panel's settings daemon starts on it when asked.
start_bus() {
  local bus
  bus=$(dbus-daemon --session --fork --nopidfile --address="unix:path=$out/bus" \
    --print-address=1 --print-pid=1) || fail "no session bus"
  export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
  pids+=("${bus##*$'\n'}")
}

# bus_call DEST PATH METHOD ARGS...: a method call on the session bus, its reply printed.
bus_call() {
  local dest=$1 path=$2 method=$3
  shift 3
  dbus-send --session --print-reply --dest="$dest" "$path" "$method" "$@"
}

# start_notification_service: the test's notification service on the session bus, writing down
# every notification it gets in $out/notifications.log; returns once it owns its name.
start_notification_service() {
  /usr/bin/python3 "$here/notification_service.py" "$out/notifications.log" \
    >"$out/notifications.err" 2>&1 &
  pids+=($!)
  wait_for 10 sh -c "$(declare -f bus_call); bus_call org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications | grep -q true" ||
    fail "the notification service did not start: $(cat "$out/notifications.err")"
  touch "$out/notifications.log"
}
watcher_property() {
  bus_call org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:"$1"
}
# The items the panel shows, one "service/path" a line.
items() { watcher_property RegisteredStatusNotifierItems | awk -F'"' '/string/ { print $2 }'; }
# wait_for_item: the program's item registered; sets `service` and `item_path`.
wait_for_item() {
  wait_for 10 sh -c "$(declare -f bus_call watcher_property items); items | grep -q ." ||
    fail "the item did not register with the panel"
  local item
  item=$(items | head -1)
  service=${item%%/*}
  item_path=/${item#*/}
}
item_property() {
  bus_call "$service" "$item_path" org.freedesktop.DBus.Properties.Get \
    string:org.kde.StatusNotifierItem string:"$1"
}
# The tooltip's title: the tip the program sets (its lines as they are).
tooltip() {
  item_property ToolTip | awk '/string "/ { n++; if (n == 2) { on = 1 } }
    on { sub(/^ *string "/, ""); if (sub(/"$/, "")) { print; exit } print }'
}
# The shell code that defines the helpers, for `sh -c` polls.
item_helpers() {
  declare -f bus_call item_property tooltip
  echo "service=$service item_path=$item_path"
}

# start_panel: the panel with its default configuration, up with its host registered.
start_panel() {
  mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
  cp /etc/xdg/xfce4/panel/default.xml \
    "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" ||
    skip "the panel's default configuration is not at /etc/xdg/xfce4/panel/default.xml"
  xfce4-panel >"$out/panel.log" 2>&1 &
  pids+=($!)
  wait_for 20 sh -c "$(declare -f bus_call watcher_property);
    watcher_property IsStatusNotifierHostRegistered | grep -q 'boolean true'" ||
    fail "the panel did not register a StatusNotifierItem host"
}
