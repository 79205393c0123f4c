#!/usr/bin/env bash
# The real ombrisk with a plan and a tariff, metering a veth link in a network namespace of its
# own, on the XFCE panel on a private session bus. A budget of 10 roubles at a rouble a megabyte
# received, and a band of the tariff around the present hour whose traffic is free: 3 MiB
# received cost the period nothing, the tooltip's period line says the traffic is free now, and
# the ledger's file holds the day's row of that band. Then the band is moved away from the
# present hour and the program started again: the next 3 MiB are charged at the window's price
# and the line no longer says the traffic is free.
#
# usage: run_tariff.sh path/to/ombrisk OUTPUT-FOLDER   (exit 77: not root, root without
# CAP_SYS_ADMIN, a tool missing)
set -uo pipefail
scenario=tariff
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

metered_link

start_notification_service
start_panel

# hhmm OFFSET-MINUTES: the local time of day that far from now, as the tariff's settings write it
hhmm() {
  local minute=$((10#$(date +%H) * 60 + 10#$(date +%M) + $1))
  minute=$(((minute % 1440 + 1440) % 1440))
  printf '%02d:%02d' $((minute / 60)) $((minute % 60))
}
# settings BAND-START BAND-END: the window's price of a rouble a megabyte received, a budget of
# 10 roubles, and one free band of the tariff
settings() {
  mkdir -p "$XDG_CONFIG_HOME/Vellicor"
  printf '%s\n' '[FirstRun]' "data=$(date +%d.%m.%Y)" '' '[Config]' "interf1=$position" \
    'interf1.name=veth-metered' 'text1.text=1' 'text2.text=0' 'AutoStart=0' '' \
    '[Plan]' 'Budget=10' '' \
    '[Tariff]' "Band1Start=$1" "Band1End=$2" 'Band1In=0' 'Band1Out=0' 'Band1Package=0' \
    >"$(settings_file)"
}
export XDG_DATA_HOME=$out/home/.local/share
ledger=$XDG_DATA_HOME/Vellicor/ledger.csv

# period_line: the tooltip's second line; period_cost: the number in it
period_line() { tooltip | sed -n 's/^\(За период: .*\)$/\1/p' | grep .; }
period_cost() { period_line | sed -n 's/^За период: \([0-9.]*\) руб\..*$/\1/p' | grep .; }
cost_at_least() {
  wait_for 5 sh -c "$(item_helpers); $(declare -f period_line period_cost);
    c=\$(period_cost) && awk -v c=\"\$c\" 'BEGIN { exit !(c + 0 >= $1) }'"
}

# A band from an hour ago to two hours on: the present is in it.
settings "$(hhmm -60)" "$(hhmm 120)"
start_program ip netns exec "$ns"
wait_for_item
wait_for 5 sh -c "$(item_helpers); $(declare -f period_line); period_line | grep -q 'сейчас бесплатно'" ||
  fail "the tooltip does not say the traffic is free now: '$(tooltip | paste -sd'|')'"
send_mib 3
sleep 2
cost=$(period_cost) || fail "the tooltip has no period cost: '$(tooltip | paste -sd'|')'"
awk -v c="$cost" 'BEGIN { exit !(c + 0 == 0) }' ||
  fail "3 MiB in a free band cost the period $cost: '$(tooltip | paste -sd'|')'"
note "in the free band: $(tooltip | paste -sd'|')"
kill -TERM "$app"
expect_orderly_end SIGTERM
# The day's row of band 1: 3 MiB and more received (the link's own frames beside), nothing paid.
grep -q ',veth-metered,[0-9]*,[0-9]*,0,,,,,,,,1,' "$ledger" ||
  fail "the ledger holds no free band row of veth-metered: $(cat "$ledger")"
note "the ledger: $(grep ',veth-metered,[0-9]' "$ledger" | paste -sd'|')"

# The band moved to three hours on: the present is outside it, at the window's price.
settings "$(hhmm 180)" "$(hhmm 240)"
start_program ip netns exec "$ns"
wait_for_item
send_mib 3
cost_at_least 3 || fail "3 MiB outside the band were not charged: '$(tooltip | paste -sd'|')'"
period_line | grep -q 'бесплатно' && fail "the line says free outside the band: '$(period_line)'"
note "outside the band: $(tooltip | paste -sd'|')"
kill -TERM "$app"
expect_orderly_end SIGTERM
note "passed"
