#!/usr/bin/env bash
# The real ombrisk with a plan sold for a network, metering a veth link in a network namespace
# of its own, on the XFCE panel on a private session bus, with a stand-in for NetworkManager on a
# private system bus. The link is on the connection «Телефон», metered, the one network the plan
# names (a budget of 10 roubles at a rouble a megabyte received): 3 MiB received are charged.
# Then NetworkManager moves the same link to another connection, «Дом», not metered: the next
# 3 MiB are recorded under that network in the ledger and not charged, and the tooltip's period
# line says the link is outside the plan. Moved back, the next MiB is charged again.
#
# usage: run_networks.sh path/to/ombrisk OUTPUT-FOLDER   (exit 77: not root, root without
# CAP_SYS_ADMIN, a tool missing)
set -uo pipefail
scenario=networks
binary=$(realpath "$1")
out=$2/$scenario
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
# Nothing but the test's frames crosses the link: no IPv6 solicitations beside them.
for link in all default veth-metered veth-peer; do
  in_ns sysctl -qw "net.ipv6.conf.$link.disable_ipv6=1" >/dev/null 2>&1
done

phone=3f2b6c1e-5a0d-4e8b-9c71-0a4d2e6f8b13
home=b8e1d7a2-94c3-4f06-8a5e-71c2f0d93e44
start_network_manager
nm_do '{"op": "device", "n": 1, "interface": "veth-metered", "type": 1, "metered": 1}'
nm_do '{"op": "activate", "n": 1, "id": "Телефон", "uuid": "'"$phone"'",
  "type": "802-3-ethernet", "devices": [1]}'
nm_do '{"op": "claim"}'

start_panel

mkdir -p "$XDG_CONFIG_HOME/Vellicor"
printf '%s\n' '[FirstRun]' "data=$(date +%d.%m.%Y)" '' '[Config]' "interf1=$position" \
  'interf1.name=veth-metered' 'text1.text=1' 'text2.text=0' 'AutoStart=0' '' \
  '[Plan]' 'Budget=10' "Networks=$phone" >"$(settings_file)"
export XDG_DATA_HOME=$out/home/.local/share
ledger=$XDG_DATA_HOME/Vellicor/ledger.csv

# total_cost: the number in the tooltip's first line, the window's cost of the session;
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
# move ID NAME METERED: NetworkManager puts the link on another connection, as it does when the
# adapter joins another network: the device's metered flag, then the connection replaced
connection=1
move() {
  nm_do '{"op": "metered", "device": 1, "metered": '"$3"'}'
  nm_do "$(printf '{"op": "replace", "old": %d, "new": %d, "id": "%s", "uuid": "%s",
    "type": "802-3-ethernet", "devices": [1]}' "$connection" $((connection + 1)) "$2" "$1")"
  connection=$((connection + 1))
}
# same_number A B: the two figures are one number
same_number() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 == b + 0) }'; }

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
move "$home" 'Дом' 2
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
move "$phone" 'Телефон' 1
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
mib=1048576
received_on() {
  awk -F, -v id="$1" '$2 == "veth-metered" && $1 ~ /^[0-9]/ && $24 == id { sum += $3 }
    END { printf "%d\n", sum }' "$ledger"
}
on_phone=$(received_on "$phone")
on_home=$(received_on "$home")
on_none=$(received_on "")
# within OCTETS MIB: the octets are the mebibytes and less than 64 KiB more
within() { [ "$1" -ge $(($2 * mib)) ] && [ "$1" -lt $(($2 * mib + 65536)) ]; }
within "$on_home" 3 ||
  fail "the ledger holds $on_home octets under «Дом», not 3 MiB: $(cat "$ledger")"
within "$on_phone" 4 ||
  fail "the ledger holds $on_phone octets under «Телефон», not 4 MiB: $(cat "$ledger")"
[ "$on_none" -lt 65536 ] ||
  fail "the ledger holds $on_none octets of veth-metered under no network: $(cat "$ledger")"
# its lines end with CR LF
rows() { tr -d '\r' <"$ledger"; }
rows | grep -q ",$home,Дом\$" || fail "the ledger's «Дом» rows do not carry its name: $(cat "$ledger")"
rows | grep -q ",$phone,Телефон\$" ||
  fail "the ledger's «Телефон» rows do not carry its name: $(cat "$ledger")"
note "the ledger: $on_phone octets received on «Телефон», $on_home on «Дом», $on_none on none"
note "the ledger's rows: $(rows | grep ',veth-metered,[0-9]' | paste -sd'|')"
# the plan's dialog is offered both networks
seen=$(setting Networks Seen) || fail "the settings keep no networks seen: $(cat "$(settings_file)")"
case $seen in *"$phone"*"$home"* | *"$home"*"$phone"*) ;; *) fail "the networks seen are '$seen'" ;; esac
note "passed"
