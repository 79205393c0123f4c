#!/usr/bin/env bash
# The real ombrisk metering x0 in a network namespace of its own while x0 and x1 swap names for
# two seconds and back, as udev renames and USB modems do. x1 is a busy neighbour: 20 MiB came
# in on it before the program started. x0 receives 1 MiB before the swap and 1 MiB after it;
# the ledger's day for x0 must hold those 2 MiB (and the little the links say on their own),
# never x1's 20 MiB nor x0's first megabyte a second time.
#
# usage: run_swap.sh path/to/ombrisk OUTPUT-FOLDER   (exit 77: not root, root without
# CAP_SYS_ADMIN, a tool missing)
set -uo pipefail
scenario=swap
binary=$(realpath "$1")
out=$2/$scenario
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=e2e_lib.sh
. "$here/e2e_lib.sh"
need_namespaces
e2e_session ip

# The namespace: lo, then two veth pairs; frames sent out of pN arrive on xN. No IPv6, so the
# links say nothing of their own when they come up.
ns=ombrisk-swap-$$
in_ns() { ip netns exec "$ns" "$@"; }
ip netns add "$ns" 2>"$out/netns.log" || fail "cannot create a network namespace: $(cat "$out/netns.log")"
cleanup_steps+=("ip netns delete $ns")
in_ns sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1 ||
  fail "cannot turn IPv6 off in the namespace"
for n in 0 1; do
  in_ns ip link add "x$n" type veth peer name "p$n" &&
    in_ns ip link set "x$n" up && in_ns ip link set "p$n" up ||
    fail "cannot make a veth pair in a network namespace"
done
links() { in_ns ip -o link show | awk -F': ' '{ print $2 }' | sed 's/@.*//'; }
position=$(($(links | grep -nx x0 | cut -d: -f1) - 1))
# send_mib LINK N: N MiB of frames out of LINK (1024 frames of 1024 bytes a MiB)
send_mib() {
  in_ns /usr/bin/python3 -c '
import socket, sys
s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW)
s.bind((sys.argv[1], 0))
frame = b"\xff" * 6 + b"\x02" * 6 + b"\x88\xb5" + b"x" * 1010  # 1024 bytes, a local ethertype
for _ in range(int(float(sys.argv[2]) * 1024)):
    s.send(frame)' "$1" "$2" || fail "could not send frames on $1"
}
# rename FROM TO: a link takes another name, as renames are done: down, renamed, up
rename() {
  in_ns ip link set dev "$1" down && in_ns ip link set dev "$1" name "$2" &&
    in_ns ip link set dev "$2" up || fail "could not rename $1 to $2"
}
swap_names() {
  rename x0 swap-tmp
  rename x1 x0
  rename swap-tmp x1
}
rx_bytes() { in_ns cat "/sys/class/net/$1/statistics/rx_bytes"; }

send_mib p1 20  # x1's history
mkdir -p "$XDG_CONFIG_HOME/Vellicor"
printf '%s\n' '[FirstRun]' "data=$(date +%d.%m.%Y)" '' '[Config]' "interf1=$position" \
  'interf1.name=x0' 'text1.text=1' 'text2.text=1' 'AutoStart=0' >"$(settings_file)"
export XDG_DATA_HOME=$out/home/.local/share
ledger=$XDG_DATA_HOME/Vellicor/ledger.csv

x0_index=$(in_ns cat /sys/class/net/x0/ifindex)
x0_start=$(rx_bytes x0)
start_program ip netns exec "$ns"
sleep 2  # the first readings: the baseline
send_mib p0 1
sleep 1
swap_names
note "swapped: x0 is now ifindex $(in_ns cat /sys/class/net/x0/ifindex), was $x0_index"
sleep 2
swap_names
[ "$(in_ns cat /sys/class/net/x0/ifindex)" = "$x0_index" ] || fail "x0 did not come back"
sleep 1
send_mib p0 1
sleep 2
alive || fail "the program ended during the swap"
kill -TERM "$app"
expect_orderly_end SIGTERM
carried=$(($(rx_bytes x0) - x0_start))
note "x0 carried $carried octets in"

[ -f "$ledger" ] || fail "no ledger was written"
# received: the sum of x0's day rows' received octets, by the header's names
received=$(/usr/bin/python3 -c '
import csv, sys
rows = csv.DictReader(open(sys.argv[1], encoding="utf-8-sig", newline=""))
print(sum(int(r["received_octets"] or 0) for r in rows if r["date"] != "last" and r["interface"] == "x0"))' \
  "$ledger") || fail "the ledger cannot be read: $(cat "$ledger")"
note "the ledger: $(grep ',x0,' "$ledger" | paste -sd'|')"
[ "$received" -le "$carried" ] || fail "the ledger counts $received octets received on x0, more than the $carried it carried"
[ "$received" -ge $((2 * 1048576)) ] || fail "the ledger counts $received octets received on x0, less than the 2 MiB sent to it"
note "passed: $received octets counted of $carried carried"
