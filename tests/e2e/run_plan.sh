#!/usr/bin/env bash
# The real ombrisk with a plan, metering a veth link in a network namespace of its own, on the
# XFCE panel (a StatusNotifierItem host) with a notification service, both on a private session
# bus. A budget of 10 roubles at a rouble a megabyte received: the tooltip's second line, read
# over D-Bus, follows the period's cost; at 8 MiB the 80 % notification arrives, once; after a
# restart the period's total is still there and the notification does not come again; the
# ledger's file holds the link's day; with a smaller plan the budget's and the allowance's
# 100 % warnings, due together, both come.
#
# usage: run_plan.sh path/to/ombrisk OUTPUT-FOLDER   (exit 77: not root, root without
# CAP_SYS_ADMIN, a tool missing)
set -uo pipefail
scenario=plan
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

mkdir -p "$XDG_CONFIG_HOME/Vellicor"
printf '%s\n' '[FirstRun]' "data=$(date +%d.%m.%Y)" '' '[Config]' "interf1=$position" \
  'interf1.name=veth-metered' 'text1.text=1' 'text2.text=0' 'AutoStart=0' '' \
  '[Plan]' 'Budget=10' >"$(settings_file)"
export XDG_DATA_HOME=$out/home/.local/share

# period_cost: the number in the tooltip's second line "За период: <cost> руб. из 10."
period_cost() {
  tooltip | sed -n 's/^За период: \([0-9.]*\) руб\. из 10\.$/\1/p' | sed 's/\.$//' | grep .
}
# cost_at_least N: the period's cost in the tooltip has reached N roubles
cost_at_least() {
  wait_for 5 sh -c "$(item_helpers); $(declare -f period_cost);
    c=\$(period_cost) && awk -v c=\"\$c\" 'BEGIN { exit !(c + 0 >= $1) }'"
}
notifications() { grep -c '80 %' "$out/notifications.log"; }

start_program ip netns exec "$ns"
wait_for_item
wait_for 5 sh -c "$(item_helpers); $(declare -f period_cost); period_cost" ||
  fail "the tooltip has no period line: '$(tooltip)'"
note "the tooltip: $(tooltip | paste -sd'|')"

send_mib 3
cost_at_least 3 || fail "the period's cost did not follow 3 MiB: '$(tooltip | paste -sd'|')'"
[ "$(notifications)" = 0 ] || fail "a warning came at 3 of 10 roubles"
send_mib 5.5
cost_at_least 8 || fail "the period's cost did not follow 8.5 MiB: '$(tooltip | paste -sd'|')'"
wait_for 5 sh -c "grep -q '80 %' '$out/notifications.log'" || fail "no 80 % notification"
sleep 1
[ "$(notifications)" = 1 ] || fail "the 80 % notification came $(notifications) times"
grep -q '^Ombrisk|ombrisk|Ombrisk|Израсходовано 80 % бюджета: 8\.[0-9][0-9] из 10\.00 руб\. (' \
  "$out/notifications.log" || fail "the notification reads: $(cat "$out/notifications.log")"
note "the notification: $(cat "$out/notifications.log")"
before=$(period_cost)

kill -TERM "$app"
expect_orderly_end SIGTERM
ledger=$XDG_DATA_HOME/Vellicor/ledger.csv
grep -q ",veth-metered,[0-9]" "$ledger" || fail "the ledger holds no day of veth-metered: $(cat "$ledger")"
note "the ledger: $(grep ',veth-metered,[0-9]' "$ledger")"

start_program ip netns exec "$ns"
wait_for_item
cost_at_least "$before" || fail "after a restart the period's cost is '$(tooltip | paste -sd'|')', not $before"
send_mib 0.5
sleep 1
[ "$(notifications)" = 1 ] || fail "the 80 % notification came again after the restart"
note "after a restart: $(tooltip | paste -sd'|'), no second notification"
kill -TERM "$app"
expect_orderly_end SIGTERM

# A plan of 4 MB included and a budget of 1 rouble: the period's 9 MiB are past both at the
# first tick. Both warnings come, one after the other.
printf '%s\n' '[FirstRun]' "data=$(date +%d.%m.%Y)" '' '[Config]' "interf1=$position" \
  'interf1.name=veth-metered' 'text1.text=1' 'text2.text=0' 'AutoStart=0' '' \
  '[Plan]' 'Budget=1' 'IncludedMB=4' >"$(settings_file)"
start_program ip netns exec "$ns"
wait_for_item
wait_for 5 sh -c "grep -q '100 % включённого трафика' '$out/notifications.log'" ||
  fail "no 100 % notification of the included traffic: $(cat "$out/notifications.log")"
sleep 1
[ "$(grep -c '100 % бюджета' "$out/notifications.log")" = 1 ] &&
  [ "$(grep -c '100 % включённого трафика' "$out/notifications.log")" = 1 ] ||
  fail "two warnings at once did not each come once: $(cat "$out/notifications.log")"
note "two at once: $(grep '100 %' "$out/notifications.log" | paste -sd'|')"
kill -TERM "$app"
expect_orderly_end SIGTERM
note "passed"
