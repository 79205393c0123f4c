#!/usr/bin/env bash
# The real ombrisk on a real StatusNotifierItem host: the XFCE panel (its default configuration)
# under Xvfb with openbox, on a private session bus. The item registers; its tooltip, read over
# D-Bus, follows the cost of the traffic on lo; a left click on the icon shows the window; a
# right click shows the menu the icon publishes, with its items, and "Restore" shows the
# window; "Exit" ends the program with status 0 and the item goes away.
#
# usage: run_panel.sh path/to/ombrisk OUTPUT-FOLDER   (exit 77: a tool is missing)
set -uo pipefail
scenario=panel
binary=$(realpath "$1")
out=$2/$scenario
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=e2e_lib.sh
. "$here/e2e_lib.sh"
e2e_session xfce4-panel dbus-daemon dbus-send

# shellcheck source=panel_lib.sh
. "$here/panel_lib.sh"
start_bus
start_panel
note "the panel is up with a StatusNotifierItem host"

# Prices that make the traffic on lo cost something: 1000 roubles a megabyte each way.
mkdir -p "$XDG_CONFIG_HOME/Vellicor"
printf '[FirstRun]\ndata=01.01.2026\n\n[Config]\ninterf1=0\ntext1.text=1000\ntext2.text=1000\nAutoStart=0\n' \
  >"$(settings_file)"

sleep 1  # the panel drawn, for the picture without the icon
import -window root -crop 1024x40+0+0 +repage "$out/panel-before.png" || fail "no screenshot"
start_program
wait_for_item
note "the item registered as $service$item_path"
menu_path=$(item_property Menu | awk -F'"' '/object path/ { print $2 }')
[ -n "$menu_path" ] && [ "$menu_path" != /NO_DBUSMENU ] || fail "the item publishes no menu ($menu_path)"

# The menu as the panel reads it: both items, in this order, with their access keys.
layout=$(bus_call "$service" "$menu_path" com.canonical.dbusmenu.GetLayout int32:0 int32:-1 \
  array:string:label)
labels=$(awk -F'"' '/string "label"/ { getline; print $2 }' <<<"$layout" | paste -sd' ')
[ "$labels" = "_Restore _Plan... _Exit" ] || fail "the published menu holds '$labels'"
note "the published menu: $labels"

# The tooltip follows the cost: traffic on lo makes it grow.
wait_for 5 sh -c "$(item_helpers); tooltip | grep -q ' руб\.'" ||
  fail "the tooltip is '$(tooltip)', not a cost"
first_tip=$(tooltip)
python3 - <<'PY' || fail "no traffic on lo"
import socket
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(1)
client = socket.create_connection(server.getsockname())
peer, _ = server.accept()
sent = 0
while sent < 4 << 20:  # 4 MiB through lo, read as it comes
    client.sendall(b"x" * 65536)
    sent += 65536
    received = 0
    while received < 65536:
        received += len(peer.recv(65536 - received))
PY
wait_for 5 sh -c "$(item_helpers); [ \"\$(tooltip)\" != '$first_tip' ]" ||
  fail "the tooltip stayed '$first_tip' while lo carried traffic"
note "the tooltip follows the cost: '$first_tip' then '$(tooltip)'"

# Where the panel drew the icon: what changed in the panel when the item came.
import -window root -crop 1024x40+0+0 +repage "$out/panel-after.png" || fail "no screenshot"
read -r icon_x icon_y < <(python3 "$here/changed_spot.py" "$out/panel-before.png" "$out/panel-after.png") ||
  fail "the icon was not found in the panel"
note "the icon is drawn around ($icon_x, $icon_y)"
xdotool mousemove "$icon_x" "$icon_y" click 1
wait_for 5 main_window || fail "a left click on the icon did not show the window"
window=$(main_window)
note "a left click showed the window"
sleep 0.5  # a few ticks of the display
import -window root "$out/screenshot.png" || fail "no screenshot"
note "screenshot: $out/screenshot.png"
xdotool mousemove --window "$window" 260 44 click 1  # the hide button
wait_for 5 eval '! main_window' || fail "the hide button did not hide the window"

xdotool mousemove "$icon_x" "$icon_y" click 3
sleep 1
import -window root "$out/menu.png"
xdotool key r
wait_for 5 main_window || fail "the menu's Restore did not show the window"
note "the panel's menu: Restore showed the window"

xdotool mousemove "$icon_x" "$icon_y" click 3
sleep 1
xdotool key e
expect_orderly_end "the menu's Exit"
wait_for 5 sh -c "$(declare -f bus_call watcher_property items); ! items | grep -q ." ||
  fail "the item is still registered after the end"
note "the item went away"
note "passed"
