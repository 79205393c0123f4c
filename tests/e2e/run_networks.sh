#!/usr/bin/env bash
# The real ombrisk with a plan sold for a network, metering a veth link in a network namespace
# of its own, on the XFCE panel on a private session bus, with a stand-in for NetworkManager on a
# private system bus. A budget of 10 roubles at a rouble a megabyte received.
#
#   move    the link is on the connection «Телефон», metered, the one network the plan names:
#           3 MiB received are charged. Then NetworkManager moves the same link to another
#           connection, «Дом», not metered: the next 3 MiB are recorded under that network in the
#           ledger and not charged, and the tooltip's period line says the link is outside the
#           plan. Moved back, the next MiB is charged again.
#   tunnel  a PPPoE connection, the plan's network: its ppp link (veth-metered) travels inside an
#           Ethernet link (veth-carrier), which NetworkManager names on the same connection; a
#           MiB through the ppp link crosses the Ethernet too, wrapped (here: a MiB sent on each).
#           With the Ethernet chosen in the window, and then with the ppp link chosen, the MiB is
#           charged once.
#
# usage: run_networks.sh SCENARIO path/to/ombrisk OUTPUT-FOLDER   (exit 77: not root, root
# without CAP_SYS_ADMIN, a tool missing)
set -uo pipefail
scenario=networks-$1
binary=$(realpath "$2")
out=$3/$scenario
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=e2e_lib.sh
. "$here/e2e_lib.sh"
need_namespaces
/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null || skip "python3-dbus or python3-gi is missing"
e2e_session xfce4-panel dbus-daemon dbus-send ip
# shellcheck source=panel_lib.sh
. "$here/panel_lib.sh"
start_bus
start_system_bus

metered_link
# Nothing but the test's frames crosses the links: no IPv6 solicitations beside them.
quiet_links() {
  local link
  for link in all default "$@"; do
    in_ns sysctl -qw "net.ipv6.conf.$link.disable_ipv6=1" >/dev/null 2>&1
  done
}
quiet_links veth-metered veth-peer
start_network_manager
export XDG_DATA_HOME=$out/home/.local/share
ledger=$XDG_DATA_HOME/Vellicor/ledger.csv
mib=1048576

# settings POSITION NAME NETWORK: the chosen interface, a rouble a megabyte received, a budget
# of 10 roubles and the plan's one network
settings() {
  mkdir -p "$XDG_CONFIG_HOME/Vellicor"
  printf '%s\n' '[FirstRun]' "data=$(date +%d.%m.%Y)" '' '[Config]' "interf1=$1" \
    "interf1.name=$2" 'text1.text=1' 'text2.text=0' 'AutoStart=0' '' \
    '[Plan]' 'Budget=10' "Networks=$3" >"$(settings_file)"
}
# total_cost: the number in the tooltip's first line, the window's cost;
# period_line: the tooltip's second line; period_cost: the number in it
total_cost() { tooltip | head -1 | sed -n 's/^\([0-9.]*\) руб\..*$/\1/p' | sed 's/\.$//' | grep .; }
period_line() { tooltip | sed -n 's/^\(За период: .*\)$/\1/p' | grep .; }
period_cost() { period_line | sed -n 's/^За период: \([0-9.]*\) руб\..*$/\1/p' | sed 's/\.$//' | grep .; }
helpers() { echo "$(item_helpers); $(declare -f total_cost period_line period_cost)"; }
# at_least WHAT N: the figure (total_cost or period_cost) in the tooltip has reached N roubles
at_least() {
  wait_for 10 sh -c "$(helpers); c=\$($1) && awk -v c=\"\$c\" 'BEGIN { exit !(c + 0 >= $2) }'"
}
tip() { tooltip | paste -sd'|'; }
# same_number A B: the two figures are one number
same_number() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 == b + 0) }'; }
# below A B: the figure A is less than B
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 < b + 0) }'; }
plus() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }
# The ledger, its lines' CR LF dropped; received_on INTERFACE ID: the octets received on the
# interface's day rows of the network (the ledger's columns 24 and 25 are the network's id
# and name)
rows() { tr -d '\r' <"$ledger"; }
received_on() {
  rows | awk -F, -v name="$1" -v id="$2" '$2 == name && $1 ~ /^[0-9]/ && $24 == id { sum += $3 }
    END { printf "%d\n", sum }'
}
# within OCTETS MIB: the octets are the mebibytes and less than 64 KiB more
within() { [ "$1" -ge $(($2 * mib)) ] && [ "$1" -lt $(($2 * mib + 65536)) ]; }

start_panel

# move: the link on «Телефон», moved to «Дом» and back
phone=3f2b6c1e-5a0d-4e8b-9c71-0a4d2e6f8b13
home=b8e1d7a2-94c3-4f06-8a5e-71c2f0d93e44
# switch_to ID NAME METERED: NetworkManager puts the link on another connection, as it does
# when the adapter joins another network: the device's metered flag, then the connection
# replaced
connection=1
switch_to() {
  nm_do '{"op": "metered", "device": 1, "metered": '"$3"'}'
  nm_do "$(printf '{"op": "replace", "old": %d, "new": %d, "id": "%s", "uuid": "%s",
    "type": "802-3-ethernet", "devices": [1]}' "$connection" $((connection + 1)) "$2" "$1")"
  connection=$((connection + 1))
}

scenario_move() {
  nm_do '{"op": "device", "n": 1, "interface": "veth-metered", "type": 1, "metered": 1}'
  nm_do '{"op": "activate", "n": 1, "id": "Телефон", "uuid": "'"$phone"'",
    "type": "802-3-ethernet", "devices": [1]}'
  nm_do '{"op": "claim"}'
  settings "$position" veth-metered "$phone"

  start_program ip netns exec "$ns"
  wait_for_item
  wait_for 10 sh -c "$(helpers); period_cost" || fail "the tooltip has no period line: '$(tip)'"
  period_line | grep -q 'вне плана' && fail "on the plan's network the line says outside: '$(tip)'"
  note "on «Телефон»: $(tip)"

  # 3 MiB on the plan's network: charged
  send_mib 3
  at_least period_cost 3 || fail "3 MiB on «Телефон» were not charged: '$(tip)'"
  at_least total_cost 3 || fail "the window did not count 3 MiB: '$(tip)'"
  charged=$(period_cost)
  total=$(total_cost)
  awk -v c="$charged" 'BEGIN { exit !(c + 0 < 3.1) }' || fail "3 MiB cost the period $charged"
  note "3 MiB on «Телефон»: the period's cost $charged roubles ($(tip))"

  # The same link on «Дом»: recorded, not charged, and the line says so
  switch_to "$home" 'Дом' 2
  wait_for 10 sh -c "$(helpers); period_line | grep -q '; «Дом» вне плана\$'" ||
    fail "on «Дом» the tooltip does not say it is outside the plan: '$(tip)'"
  send_mib 3
  # the window counts every byte of its interface: once it shows the 3 MiB, that tick has passed
  # the ledger too
  at_least total_cost "$(awk -v t="$total" 'BEGIN { print t + 3 }')" ||
    fail "the window did not count 3 MiB on «Дом»: '$(tip)'"
  outside=$(period_cost)
  same_number "$outside" "$charged" ||
    fail "3 MiB on «Дом» moved the period's cost from $charged to $outside roubles: '$(tip)'"
  period_line | grep -q '; «Дом» вне плана$' || fail "the line no longer says «Дом»: '$(tip)'"
  note "3 MiB on «Дом»: the period's cost stays $outside roubles ($(tip))"
  total=$(total_cost)

  # Back on «Телефон»: the next MiB is charged again
  switch_to "$phone" 'Телефон' 1
  wait_for 10 sh -c "$(helpers); ! period_line | grep -q 'вне плана'" ||
    fail "back on «Телефон» the line still says outside the plan: '$(tip)'"
  send_mib 1
  at_least total_cost "$(awk -v t="$total" 'BEGIN { print t + 1 }')" ||
    fail "the window did not count 1 MiB back on «Телефон»: '$(tip)'"
  at_least period_cost "$(awk -v c="$charged" 'BEGIN { print c + 1 }')" ||
    fail "1 MiB back on «Телефон» was not charged: '$(tip)', $charged before"
  back=$(period_cost)
  awk -v b="$back" -v c="$charged" 'BEGIN { exit !(b + 0 < c + 1.1) }' ||
    fail "1 MiB back on «Телефон» cost the period $back roubles from $charged"
  note "1 MiB back on «Телефон»: the period's cost $back roubles ($(tip))"

  kill -TERM "$app"
  expect_orderly_end SIGTERM

  # The ledger: the link's day rows by network (columns 24 and 25, the network's id and name):
  # 4 MiB and a little (the link's own frames) under «Телефон», 3 MiB under «Дом».
  on_phone=$(received_on veth-metered "$phone")
  on_home=$(received_on veth-metered "$home")
  on_none=$(received_on veth-metered "")
  within "$on_home" 3 ||
    fail "the ledger holds $on_home octets under «Дом», not 3 MiB: $(cat "$ledger")"
  within "$on_phone" 4 ||
    fail "the ledger holds $on_phone octets under «Телефон», not 4 MiB: $(cat "$ledger")"
  [ "$on_none" -lt 65536 ] ||
    fail "the ledger holds $on_none octets of veth-metered under no network: $(cat "$ledger")"
  rows | grep -q ",$home,Дом\$" || fail "the ledger's «Дом» rows do not carry its name: $(cat "$ledger")"
  rows | grep -q ",$phone,Телефон\$" ||
    fail "the ledger's «Телефон» rows do not carry its name: $(cat "$ledger")"
  note "the ledger: $on_phone octets received on «Телефон», $on_home on «Дом», $on_none on none"
  note "the ledger's rows: $(rows | grep ',veth-metered,[0-9]' | paste -sd'|')"
  # the plan's dialog is offered both networks
  seen=$(setting Networks Seen) || fail "the settings keep no networks seen: $(cat "$(settings_file)")"
  case $seen in *"$phone"*"$home"* | *"$home"*"$phone"*) ;; *) fail "the networks seen are '$seen'" ;; esac
}

# tunnel: a PPPoE connection over an Ethernet link, its ppp link the other interface
dsl=5d1e0c3a-7b42-4f9e-a6d8-2c9b0e41f7a5
# the chooser's place of an interface in the namespace
position_of() {
  echo $(($(in_ns ip -o link show | awk -F': ' '{ print $2 }' | sed 's/@.*//' |
    grep -nx "$1" | cut -d: -f1) - 1))
}
# send_wrapped_mib CHOSEN: a MiB through the ppp link, its frames on veth-metered and as many
# wrapped on the Ethernet; the interface not chosen gets its frames first, so that a reading
# of the table that shows the chosen one's shows the other's too
send_wrapped_mib() {
  if [ "$1" = veth-metered ]; then
    send_on_wire
    send_mib 1
  else
    send_mib 1
    send_on_wire
  fi
}
send_on_wire() {
  in_ns /usr/bin/python3 -c '
import socket
s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW)
s.bind(("veth-wire", 0))
frame = b"\xff" * 6 + b"\x02" * 6 + b"\x88\x63" + b"x" * 1010  # 1024 bytes, PPPoE discovery
for _ in range(1024):
    s.send(frame)' || fail "could not send frames on veth-wire"
}
# charged_once CHOSEN: a wrapped MiB with CHOSEN in the window, charged once, on top of the
# period's cost so far (`carried`, which it moves on): a plan's figures are its networks' rows
# on every interface, whichever is chosen
carried=0
charged_once() {
  local total after
  start_program ip netns exec "$ns"
  wait_for_item
  at_least period_cost "$carried" ||
    fail "with $1 chosen the period's cost is '$(period_cost)', not the $carried roubles" \
      "the ledger holds on the plan's network: '$(tip)'; $(rows | grep ',veth-' | paste -sd'|')"
  total=$(total_cost)
  send_wrapped_mib "$1"
  # the window counts the chosen interface's frames: once it shows them, that tick has passed
  # the ledger too, the other interface's reading with it
  at_least total_cost "$(plus "$total" 1)" || fail "the window did not count the MiB: '$(tip)'"
  after=$(period_cost)
  below "$(plus "$carried" 1)" "$(plus "$after" 0.001)" ||
    fail "with $1 chosen the MiB was not charged: $carried, then $after roubles: '$(tip)'"
  below "$after" "$(plus "$carried" 1.1)" ||
    fail "with $1 chosen the MiB was charged twice: $carried, then $after roubles: '$(tip)'"
  note "with $1 chosen: the period's cost from $carried to $after roubles ($(tip))"
  carried=$after
  kill -TERM "$app"
  expect_orderly_end SIGTERM
}

scenario_tunnel() {
  if ! in_ns ip link add veth-carrier type veth peer name veth-wire ||
    ! in_ns ip link set veth-carrier up || ! in_ns ip link set veth-wire up; then
    fail "cannot make a second veth pair in the namespace"
  fi
  quiet_links veth-carrier veth-wire
  nm_do '{"op": "device", "n": 1, "interface": "veth-carrier", "type": 1, "metered": 1,
    "ip_interface": "veth-metered"}'
  nm_do '{"op": "activate", "n": 1, "id": "DSL", "uuid": "'"$dsl"'", "type": "pppoe",
    "devices": [1]}'
  nm_do '{"op": "claim"}'

  # The Ethernet chosen: the ppp link, not chosen, travels inside it and is left out.
  settings "$(position_of veth-carrier)" veth-carrier "$dsl"
  charged_once veth-carrier
  # The ppp link chosen: the Ethernet beneath it, not chosen, carries the same MiB.
  settings "$position" veth-metered "$dsl"
  charged_once veth-metered
  note "the ledger's rows: $(rows | grep ',veth-[a-z]*,[0-9]' | paste -sd'|')"
}

case $1 in
  move) scenario_move ;;
  tunnel) scenario_tunnel ;;
  *) fail "no scenario $1" ;;
esac
note "passed"
