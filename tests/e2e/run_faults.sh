#!/usr/bin/env bash
# The real ombrisk meeting the desktop's faults, on the e2e session of e2e_lib.sh (Xvfb,
# openbox, trayer, a fresh HOME). Each scenario runs the program in a network namespace of its
# own, with lo and two ifb links, and removes every namespace, mount and process it made.
# netlink-denied runs in the caller's network namespace, behind the seccomp launcher.
#
#   interface-gone      the chosen interface (the third) is deleted while the window shows its
#                       figures: the program runs on, the captions keep their last text, the
#                       window still answers, SIGTERM ends it with status 0.
#   interface-moves     the chosen interface (the third, kept by its name) moves to the second
#                       place when the first is deleted, and a new link takes the third: the
#                       captions stay with the chosen one and go on counting its traffic.
#   interface-absent-at-start
#                       the chosen interface (by its name) is not there at the start: the
#                       entry at the stored position stands in, the settings keep the name
#                       through ticks, a restore from the tray and the end; when the interface
#                       comes, the captions follow it and no longer count the stand-in.
#   settings-read-only  the settings folder is a read-only mount: choosing an interface and
#                       typing a price leave the program running, standard error says the
#                       settings could not be stored, the file is untouched, SIGTERM ends it
#                       with status 0.
#   warning-read-only-settings
#                       a plan whose fee alone passes 80 % of the budget, the settings folder a
#                       read-only mount, a notification service on a session bus: the warning
#                       comes once in ten seconds, though its record cannot be stored.
#   ledger-cut          the ledger's file cut short inside its last row, the counters of the
#                       chosen interface (a veth link that sent 5 MB) under this boot, its sent
#                       counter cut to its first two digits: --report names the cut line on
#                       standard error; the program keeps the cut file aside as
#                       ledger.csv.damaged-..., and at its end the ledger charges today nothing
#                       of the 5 MB (the cut row is not taken for the whole one) and keeps the
#                       counters it read itself.
#   netlink-denied      netlink refused (a seccomp filter): the message box "IP Helper is not
#                       supported by this system." (caption "Ombrisk"), one at a time whatever
#                       the timer does; after OK the program runs on behind its tray icon and
#                       SIGTERM ends it with status 0, as it does with the box still open.
#
# usage: run_faults.sh SCENARIO path/to/ombrisk OUTPUT-FOLDER path/to/netlink_denied
# (exit 77: not root, root without CAP_SYS_ADMIN, or a tool missing)
set -uo pipefail
scenario=$1
binary=$(realpath "$2")
out=$3/$scenario
launcher=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=e2e_lib.sh
. "$here/e2e_lib.sh"

# The namespaces need root with CAP_SYS_ADMIN; the seccomp filter does not.
[ "$scenario" != netlink-denied ] && need_namespaces
for tool in ip unshare mount compare convert; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
e2e_session

# A network namespace with lo and two ifb links (positions 1, 2 and 3 of the table).
ns=ombrisk-e2e-$$
in_ns() { ip netns exec "$ns" "$@"; }
make_namespace() {
  ip netns add "$ns" 2>"$out/netns.log" ||
    fail "cannot create a network namespace: $(cat "$out/netns.log")"
  cleanup_steps+=("ip netns delete $ns")
  in_ns ip link add ifb-first type ifb &&
    in_ns ip link add ifb-chosen type ifb &&
    in_ns ip link set ifb-chosen up ||
    fail "cannot make ifb links in a network namespace"
  [ "$(in_ns ip -o link show | awk -F': ' '{ print $2 }' | tr '\n' ' ')" = "lo ifb-first ifb-chosen " ] ||
    fail "the namespace's links are not lo, ifb-first, ifb-chosen: $(in_ns ip -o link show)"
}

# seed_settings KEY=VALUE...: a settings file with these keys in [Config]
seed_settings() {
  mkdir -p "$(dirname "$(settings_file)")"
  { echo '[Config]'; printf '%s\n' "$@"; } >"$(settings_file)"
}
# first_run: the [FirstRun] section of a program that ran today, for appending to the settings.
first_run() {
  echo '[FirstRun]'
  echo "data=$(date +%d/%m/%Y)"
}
# start_with_read_only FOLDER: the program in the namespace, in a private mount namespace where
# FOLDER is a read-only bind mount: writes fail with EROFS, which root does not get past. The
# mount goes with the namespace when the program ends.
start_with_read_only() {
  start_program unshare --mount --propagation private sh -c \
    'mount --bind "$1" "$1" && mount -o remount,ro,bind "$1" "$1" && shift && exec "$@"' \
    sh "$1" ip netns exec "$ns"
}
# push_frames N [LINK]: N frames of 1000 bytes out of LINK (ifb-chosen), which count as bytes
# it received (ifb counts, then drops them).
push_frames() {
  local link=${2:-ifb-chosen}
  in_ns python3 -c '
import socket, sys
s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW)
s.bind((sys.argv[2], 0))
frame = b"\xff" * 6 + b"\x02" * 6 + b"\x88\xb5" + b"x" * 986  # 1000 bytes, a local ethertype
for _ in range(int(sys.argv[1])):
    s.send(frame)' "$1" "$link" || fail "could not send frames on $link"
}
show_window() {
  wait_for 10 icon_window || fail "the icon did not dock in the tray"
  xdotool mousemove --window "$(icon_window)" 8 8 click 1
  wait_for 5 main_window || fail "a click on the icon did not map the window"
  window=$(main_window)
}
# captions NAME: the received and sent captions and the cost, cut from a picture of the window
captions() {
  import -window "$window" "$out/$1-window.png" || fail "no picture of the window"
  convert "$out/$1-window.png" -crop 170x32+0+30 +repage "$out/$1-figures.png" &&
    convert "$out/$1-window.png" -crop 145x34+144+112 +repage "$out/$1-cost.png" ||
    fail "could not cut the captions from the picture"
}
# differing A B: how many pixels of the captions differ between two pictures
differing() {
  local figures cost
  figures=$(compare -metric AE "$out/$1-figures.png" "$out/$2-figures.png" null: 2>&1)
  cost=$(compare -metric AE "$out/$1-cost.png" "$out/$2-cost.png" null: 2>&1)
  echo $((${figures%% *} + ${cost%% *}))
}

# quiet_chosen_link [LINK]: takes LINK (ifb-chosen) down, so that the kernel's own packets
# (which ifb counts as received) cannot move the figures, and waits until the captions hold
# still over two ticks; the picture "before" is then the metered link's last figures.
quiet_chosen_link() {
  local link=${1:-ifb-chosen}
  in_ns ip link set "$link" down || fail "could not take $link down"
  sleep 0.5
  captions before
  for ((i = 0; i < 10; i++)); do
    sleep 0.5
    captions settled
    [ "$(differing before settled)" -eq 0 ] && break
    captions before
  done
  [ "$(differing before settled)" -eq 0 ] || fail "the captions never held still"
}

case $scenario in
  interface-gone)
    make_namespace
    # The third position chosen, a price for the received megabyte so the cost moves too.
    seed_settings interf1=2 text1.text=100 text2.text=0.0 AutoStart=0
    start_tray
    start_program ip netns exec "$ns"
    show_window
    sleep 1
    captions idle
    push_frames 300  # 300000 bytes
    sleep 1          # five ticks
    # The kernel sends a packet or two of its own when a link goes (IPv6 multicast reports),
    # and ifb counts them as received: the link is taken down first, and the captions must hold
    # still over two ticks before it goes, or such a change would be blamed on its going.
    quiet_chosen_link
    [ "$(differing idle before)" -gt 0 ] || fail "the captions did not show the traffic"
    note "the captions show the traffic on ifb-chosen"

    in_ns ip link delete ifb-chosen || fail "could not delete ifb-chosen"
    note "ifb-chosen deleted"
    for t in 1 2 3; do
      sleep 0.5
      alive || fail "the program ended when the interface went away"
      captions "after-$t"
      [ "$(differing before "after-$t")" -eq 0 ] ||
        fail "the captions changed $((t * 500)) ms after the interface went away"
    done
    note "the captions kept their last text for 1.5 s (7 ticks)"

    # Still answering: Hide (232,32 by 57,25) unmaps the window.
    xdotool mousemove --window "$window" 260 44 click 1
    wait_for 5 sh -c '! xdotool search --onlyvisible --name "^Tarvelin" | grep -q .' ||
      fail "the window did not answer the Hide button"
    note "the window still answers: Hide unmapped it"
    kill -TERM "$app"
    expect_orderly_end SIGTERM
    ;;

  interface-moves)
    make_namespace
    seed_settings interf1=2 interf1.name=ifb-chosen text1.text=100 text2.text=0.0 AutoStart=0
    start_tray
    start_program ip netns exec "$ns"
    show_window
    push_frames 300  # 300000 bytes on the chosen link
    quiet_chosen_link

    # The first link goes and a new one comes: ifb-chosen is second now, ifb-new third.
    in_ns ip link delete ifb-first && in_ns ip link add ifb-new type ifb ||
      fail "could not move the links"
    [ "$(in_ns ip -o link show | awk -F': ' '{ print $2 }' | tr '\n' ' ')" = "lo ifb-chosen ifb-new " ] ||
      fail "the links are not lo, ifb-chosen, ifb-new: $(in_ns ip -o link show)"
    note "ifb-first deleted, ifb-new added in the third place"
    for t in 1 2 3; do
      sleep 0.5
      captions "moved-$t"
      # The third place (ifb-new, nothing received) would show other figures.
      [ "$(differing before "moved-$t")" -eq 0 ] ||
        fail "the captions left the chosen interface $((t * 500)) ms after the links moved"
    done
    in_ns ip link set ifb-chosen up || fail "could not bring ifb-chosen up"
    push_frames 300
    sleep 1
    captions counted
    [ "$(differing before counted)" -gt 0 ] ||
      fail "the captions did not count the chosen interface's traffic after it moved"
    note "the captions stay with ifb-chosen and count its traffic"
    kill -TERM "$app"
    expect_orderly_end SIGTERM
    ;;

  interface-absent-at-start)
    make_namespace
    # The chosen interface, ifb-late, comes later (a modem or a VPN not up yet); the third
    # position, ifb-chosen, stands in for it meanwhile.
    seed_settings interf1=2 interf1.name=ifb-late text1.text=100 text2.text=0.0 AutoStart=0
    # name_kept WHEN: the settings still name the absent interface, and the stand-in's position.
    name_kept() {
      [ "$(setting Config interf1.name)" = ifb-late ] ||
        fail "$1 the settings name '$(setting Config interf1.name)', not ifb-late"
      [ "$(setting Config interf1)" = 2 ] ||
        fail "$1 the settings hold the position '$(setting Config interf1)', not 2"
    }
    start_tray
    start_program ip netns exec "$ns"
    show_window
    sleep 1
    captions idle
    push_frames 300 # 300000 bytes on the stand-in
    sleep 1         # five ticks
    quiet_chosen_link
    [ "$(differing idle before)" -gt 0 ] || fail "the captions did not show the stand-in's traffic"
    note "the captions show the traffic on ifb-chosen, standing in"
    sleep 1
    name_kept "after 3 s of running"

    # Hidden, and restored from the tray: a refresh, which reads the table and the settings again.
    xdotool mousemove --window "$window" 260 44 click 1
    wait_for 5 sh -c '! xdotool search --onlyvisible --name "^Tarvelin" | grep -q .' ||
      fail "the window did not answer the Hide button"
    show_window
    sleep 0.5
    name_kept "after a restore from the tray"
    captions restored
    [ "$(differing before restored)" -eq 0 ] ||
      fail "the captions left the stand-in at the restore"
    note "the settings still name ifb-late after a restore from the tray"

    # ifb-late comes, fourth in the table, and receives 100000 bytes: other figures than the
    # stand-in's 300000.
    in_ns ip link add ifb-late type ifb && in_ns ip link set ifb-late up ||
      fail "could not make ifb-late"
    [ "$(in_ns ip -o link show | awk -F': ' '{ print $2 }' | tr '\n' ' ')" = "lo ifb-first ifb-chosen ifb-late " ] ||
      fail "the links are not lo, ifb-first, ifb-chosen, ifb-late: $(in_ns ip -o link show)"
    push_frames 100 ifb-late
    followed=""
    for t in 1 2 3 4 5 6; do
      sleep 0.5
      captions "late-$t"
      [ "$(differing before "late-$t")" -gt 0 ] && followed=$t && break
    done
    [ -n "$followed" ] || fail "the captions did not follow ifb-late within 3 s (15 ticks)"
    note "the captions followed ifb-late within $((followed * 500)) ms"

    # They count ifb-late now, not the stand-in: traffic on ifb-chosen leaves them still.
    quiet_chosen_link ifb-late
    cp "$out/before-figures.png" "$out/followed-figures.png" &&
      cp "$out/before-cost.png" "$out/followed-cost.png" || fail "could not keep the pictures"
    in_ns ip link set ifb-chosen up || fail "could not bring ifb-chosen up"
    push_frames 300
    sleep 1
    captions stand-in-busy
    [ "$(differing followed stand-in-busy)" -eq 0 ] ||
      fail "the captions moved with the stand-in's traffic after ifb-late came"
    note "the stand-in's traffic leaves the captions still"

    kill -TERM "$app"
    expect_orderly_end SIGTERM
    [ "$(setting Config interf1.name)" = ifb-late ] ||
      fail "after SIGTERM the settings name '$(setting Config interf1.name)', not ifb-late"
    note "the settings name ifb-late after the end"
    ;;

  settings-read-only)
    make_namespace
    unshare --mount true || fail "cannot make a mount namespace"
    seed_settings interf1=0 text1.text=0.0 text2.text=0.0 AutoStart=0 && first_run >>"$(settings_file)"
    folder=$(dirname "$(settings_file)")
    sha256sum "$(settings_file)" >"$out/settings.sha256"
    start_tray
    start_with_read_only "$folder"
    show_window
    grep -q 'mount' "$out/ombrisk.log" && fail "the read-only mount failed"

    # The chooser: the arrow key picks the next interface, which is stored at once.
    xdotool mousemove --window "$window" 60 18 click 1
    xdotool key --window "$window" Down
    # The first price: typed, and stored at once.
    xdotool mousemove --window "$window" 216 78 click --repeat 3 1
    xdotool type --window "$window" 12
    wait_for 5 grep -q 'could not store Config/text1.text' "$out/ombrisk.log" ||
      fail "no word on standard error that the price could not be stored"
    grep -q '^ombrisk: could not store Config/interf1: ' "$out/ombrisk.log" ||
      fail "no word on standard error that the choice could not be stored"
    sleep 1
    alive || fail "the program ended when the settings could not be stored"
    note "runs on; standard error says: $(sort -u "$out/ombrisk.log" | tr '\n' '|')"
    sha256sum --quiet -c "$out/settings.sha256" || fail "the read-only settings file changed"

    kill -TERM "$app"
    expect_orderly_end SIGTERM
    # The mount lived in the program's namespace alone: here the folder takes writes.
    touch "$folder/writable" && rm "$folder/writable" || fail "the read-only mount leaked out"
    ;;

  warning-read-only-settings)
    for tool in dbus-daemon dbus-send; do
      command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    /usr/bin/python3 -c 'import dbus, gi' 2>/dev/null || skip "python3-dbus or python3-gi is missing"
    make_namespace
    unshare --mount true || fail "cannot make a mount namespace"
    # A session bus with a notification service that writes down every notification it gets.
    # shellcheck source=panel_lib.sh
    . "$here/panel_lib.sh"
    start_bus
    start_notification_service

    # A fee of 85 roubles on a budget of 100: the 80 % warning is due from the first tick. The
    # record of warnings given cannot be written: the folder is a read-only mount, as in
    # settings-read-only.
    seed_settings interf1=2 interf1.name=ifb-chosen text1.text=0.0 text2.text=0.0 AutoStart=0 && {
      first_run
      echo '[Plan]'
      printf '%s\n' StartDay=1 Fee=85 IncludedMB=0 Budget=100
    } >>"$(settings_file)"
    folder=$(dirname "$(settings_file)")
    sha256sum "$(settings_file)" >"$out/settings.sha256"
    start_tray
    start_with_read_only "$folder"
    wait_for 10 icon_window || fail "the icon did not dock in the tray"
    grep -q 'mount' "$out/ombrisk.log" && fail "the read-only mount failed"
    wait_for 5 grep -q . "$out/notifications.log" ||
      fail "no notification in 5 s: $(cat "$out/notifications.err")"
    # The record could not be kept: the one warning must be remembered all the same.
    wait_for 5 grep -q '^ombrisk: could not store Plan/Warned: ' "$out/ombrisk.log" ||
      fail "no word on standard error that the warning given could not be stored"
    sleep 10 # fifty ticks
    alive || fail "the program ended when the warning given could not be stored"
    given=$(wc -l <"$out/notifications.log")
    [ "$given" -eq 1 ] ||
      fail "$given notifications in 10 s, not one: $(sort "$out/notifications.log" | uniq -c)"
    grep -q '^Ombrisk|ombrisk|Ombrisk|Израсходовано 80 % бюджета: 85[.,]00 из 100[.,]00 руб\. (' \
      "$out/notifications.log" || fail "the notification reads: $(cat "$out/notifications.log")"
    note "one notification in 10 s: $(cat "$out/notifications.log")"
    sha256sum --quiet -c "$out/settings.sha256" || fail "the read-only settings file changed"

    kill -TERM "$app"
    expect_orderly_end SIGTERM
    touch "$folder/writable" && rm "$folder/writable" || fail "the read-only mount leaked out"
    ;;

  ledger-cut)
    make_namespace
    in_ns ip link add veth-cut type veth peer name veth-peer &&
      in_ns sysctl -qw net.ipv6.conf.veth-cut.disable_ipv6=1 net.ipv6.conf.veth-peer.disable_ipv6=1 &&
      in_ns ip link set veth-peer up && in_ns ip link set veth-cut up ||
      fail "cannot make a veth pair in a network namespace"
    # 5000 frames of 1000 bytes out of veth-cut: 5,000,000 octets it sent. Then the link goes
    # down, so that no packet of the kernel's own moves its counters any more.
    sleep 0.5
    in_ns python3 -c '
import socket
s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW)
s.bind(("veth-cut", 0))
frame = b"\xff" * 6 + b"\x02" * 6 + b"\x88\xb5" + b"x" * 986
for _ in range(5000):
    s.send(frame)' || fail "could not send frames on veth-cut"
    in_ns ip link set veth-cut down || fail "could not take veth-cut down"
    stat() { in_ns cat "/sys/class/net/veth-cut/statistics/$1"; }
    received=$(stat rx_bytes) && sent=$(stat tx_bytes) || fail "no counters for veth-cut"
    [ "$sent" -ge 5000000 ] || fail "veth-cut sent $sent octets, not 5,000,000"
    boot=$(cat /proc/sys/kernel/random/boot_id) || fail "no boot id"
    index=$(in_ns cat /sys/class/net/veth-cut/ifindex) || fail "no index for veth-cut"
    note "veth-cut (index $index) received $received and sent $sent octets"

    # The ledger as this version writes it, cut inside the counters row's sent counter: what is
    # left of it has the look of the eight-column row an older version wrote.
    ledger=$HOME/.local/share/Vellicor/ledger.csv
    yesterday=$(date -d yesterday +%F)
    mkdir -p "$(dirname "$ledger")"
    {
      printf '\xEF\xBB\xBF'
      printf 'date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,last_sent_octets,last_seen,uncounted_readings,last_interface_index\r\n'
      printf '%s,veth-cut,100,200,0.5,,,,,,\r\n' "$yesterday"
      printf 'last,veth-cut,,,,%s,%s,%s' "$boot" "$received" "${sent:0:2}"
    } >"$ledger"
    cp "$ledger" "$out/cut.csv"

    env -u DISPLAY "$binary" --report=csv >"$out/report.csv" 2>"$out/report.err" ||
      fail "--report over the cut ledger failed: $(cat "$out/report.err")"
    grep -qF "$ledger:3: skipped: cut short, no line end" "$out/report.err" ||
      fail "--report does not name the cut line: $(cat "$out/report.err")"
    note "--report says: $(tr '\n' '|' <"$out/report.err")"

    # The program meters veth-cut, a megabyte sent at 1 rouble.
    seed_settings interf1=4 interf1.name=veth-cut text1.text=1 text2.text=1 AutoStart=0
    start_tray
    start_program ip netns exec "$ns"
    wait_for 10 icon_window || fail "the icon did not dock in the tray"
    sleep 2 # ten ticks
    kill -TERM "$app"
    expect_orderly_end SIGTERM

    kept=("$(dirname "$ledger")"/ledger.csv.damaged-*)
    [ "${#kept[@]}" -eq 1 ] && [ -f "${kept[0]}" ] ||
      fail "not one copy kept aside: $(ls "$(dirname "$ledger")")"
    cmp -s "${kept[0]}" "$out/cut.csv" || fail "the copy kept aside is not the cut file"
    note "the cut file was kept aside as $(basename "${kept[0]}")"
    # What the program wrote: yesterday's row as it was, nothing sent today, and the counters
    # it read itself.
    today=$(date +%F)
    python3 - "$ledger" "$yesterday" "$today" "$received" "$sent" <<'PY' || fail "the ledger after the run: $(cat "$ledger")"
import csv, sys
path, yesterday, today, received, sent = sys.argv[1:]
rows = list(csv.reader(open(path, encoding="utf-8-sig", newline="")))
days = {(r[0], r[1]): r for r in rows[1:] if r[0] not in ("last", "end")}
last = {r[1]: r for r in rows[1:] if r[0] == "last"}
assert days[(yesterday, "veth-cut")][2:5] == ["100", "200", "0.5"], days
charged = days.get((today, "veth-cut"), ["", "", "0", "0", "0"])
assert int(charged[3]) < 100000, "today charged %s octets sent" % charged[3]
assert last["veth-cut"][6:8] == [received, sent], last["veth-cut"]
assert rows[-1][0] == "end", rows[-1]
PY
    note "nothing of the cut row's 5 MB was charged; the counters row is the program's own"
    ;;

  netlink-denied)
    # The launcher's filter must be in force: a netlink socket under it fails.
    "$launcher" "$(command -v ip)" link show >"$out/probe.log" 2>&1
    case $? in
      0) fail "ip link worked under the filter" ;;
      77) skip "$(cat "$out/probe.log")" ;;
    esac
    grep -q 'Permission denied' "$out/probe.log" ||
      fail "ip link under the filter did not fail for want of netlink: $(cat "$out/probe.log")"
    start_tray
    start_program "$launcher"
    box_window() { xdotool search --onlyvisible --name '^Ombrisk$' | head -1 | grep .; }
    wait_for 10 box_window || fail "no message box titled Ombrisk"
    box=$(box_window)
    sleep 1.5  # seven ticks with the box open
    count=$(xdotool search --onlyvisible --name '^Ombrisk$' | wc -l)
    [ "$count" -eq 1 ] || fail "$count message boxes are open"
    import -window "$box" "$out/box.png" || fail "no picture of the box"
    note "one message box titled Ombrisk after 1.5 s open: $out/box.png"

    # Through XTEST to the focused box: a key sent to a window with XSendEvent leaves this
    # Xvfb in a state where the next program's box closes as soon as it opens.
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    xdotool key Return
    wait_for 5 sh -c '! xdotool search --onlyvisible --name "^Ombrisk$" | grep -q .' ||
      fail "OK did not close the message box"
    wait_for 10 icon_window || fail "the icon did not dock after the box"
    sleep 1
    alive || fail "the program ended after the box"
    box_window && fail "another message box opened"
    note "after OK: running, icon docked as window $(icon_window), no other box"
    kill -TERM "$app"
    expect_orderly_end SIGTERM

    # Ended while the box is still open: the same orderly end.
    start_program "$launcher"
    wait_for 10 box_window || fail "no message box at the second start"
    kill -TERM "$app"
    expect_orderly_end "SIGTERM with the message box open"
    box_window && fail "the message box outlived the program"
    ;;

  *)
    echo "usage: $0 SCENARIO ombrisk output-folder launcher (the scenarios are listed above)" >&2
    exit 2
    ;;
esac
note "passed"
