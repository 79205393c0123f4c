#!/usr/bin/env bash
# What the program costs while it sits in the tray: the real ombrisk on a virtual display
# (Xvfb, openbox, trayer) with the first interface chosen and the window hidden, measured for
# a minute: CPU time as a share of one core (the run time of every thread, in nanoseconds, from
# /proc/PID/task/*/schedstat) and peak resident memory (VmHWM). Two terminal meters of one
# interface run beside it in the same minutes as baselines: nload -t 200, which redraws five
# times a second as the program does, and bmon -R 0.2. Also: start-up to the icon docked in the
# tray. Two floors run in the same minutes too, when bench_idle_floor is built beside the
# program (OMBRISK_BENCH): the refresh's one table dump five times a second and nothing else,
# from a plain loop and from a Qt program with a tray icon; they show how much of the program's
# figure any refresh of the table costs on this machine. The minute is measured in rounds, each
# program in the same minute of each round, and the median and the spread are reported. Not a
# test: it reports figures and checks them against the targets (in the median 0.08 % of a core
# and at least 5 times lighter than nload; in every round at most 20 % above the Qt tray floor;
# 27 MB peak; 300 ms start-up).
#
# usage: bench/idle.sh [path/to/ombrisk] [seconds] [rounds]
#        (default: build/linux/ombrisk, 60 s, 5 rounds)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "${1:-$here/../build/linux/ombrisk}")
seconds=${2:-60}
rounds=${3:-5}
starts=5
floor=$(dirname "$binary")/bench/bench_idle_floor

for tool in Xvfb openbox trayer xdotool xwininfo xprop nload bmon script python3; do
  command -v "$tool" >/dev/null || { echo "idle: $tool is not installed (scripts/install-deps)"; exit 1; }
done
[ -x "$binary" ] || { echo "idle: no program at $binary"; exit 1; }

# shellcheck source=../tests/lib/virtual_desktop.sh
. "$here/../tests/lib/virtual_desktop.sh"
work=$(mktemp -d /tmp/ombrisk-idle-XXXXXX)
app=""
floor_pids=()
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ "${#floor_pids[@]}" -gt 0 ] && kill "${floor_pids[@]}" 2>/dev/null
  end_started
  rm -rf "$work"
}
trap cleanup EXIT
die() { echo "idle: $*" >&2; exit 1; }
now_ms() { date +%s%3N; }
# CPU time of a process in nanoseconds: the run time of each of its threads, summed.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%.0f", t }'; }
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
# Of the resident pages now: the process's own (anonymous) and its proportional share (PSS) of
# the shared ones, which library pages shared with other programs count in only in part.
private_kb() { awk '/^RssAnon:/ { print $2 }' "/proc/$1/status"; }
pss_kb() { awk '/^Pss:/ { print $2 }' "/proc/$1/smaps_rollup"; }
icon_docked() {
  local w
  for w in $(xdotool search --class trayer 2>/dev/null); do
    xwininfo -tree -id "$w" | grep -q '("ombrisk" "Ombrisk")' && return 0
  done
  return 1
}

export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY SESSION_MANAGER
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"

start_xvfb "$work/display" || die "Xvfb did not start"
start_openbox || die "openbox did not start"
start_trayer 120
wait_for 10 python3 "$here/../tests/e2e/tray_owner.py" || die "trayer did not take the tray"

# Start-up: from launching the program to its icon docked. First starts (no settings: every
# setting and the autostart entry are written) in fresh homes, then starts with the settings
# of the first, as at every logon.
start_once() {
  local t0 t1
  t0=$(now_ms)
  "$binary" >>"$work/ombrisk.log" 2>&1 &
  app=$!
  for ((i = 0; i < 1000; i++)); do
    icon_docked && break
    sleep 0.005
  done
  t1=$(now_ms)
  icon_docked || die "the icon did not dock"
  elapsed=$((t1 - t0))
}
stop_app() {
  kill -TERM "$app"
  wait "$app"
  app=""
  sleep 0.3  # the tray lets go of the icon
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
first_starts=()
for ((n = 0; n < starts; n++)); do
  export HOME=$work/home$n XDG_CONFIG_HOME=$work/home$n/.config
  mkdir -p "$HOME"
  start_once
  first_starts+=("$elapsed")
  stop_app
done
export HOME=$work/home0 XDG_CONFIG_HOME=$work/home0/.config
later_starts=()
for ((n = 0; n < starts; n++)); do
  start_once
  later_starts+=("$elapsed")
  ((n < starts - 1)) && stop_app
done
first_median=$(median "${first_starts[@]}")
startup_median=$(median "${later_starts[@]}")

# The last start stays: hidden, the first interface chosen (interf1=0 since the first start).
xdotool search --onlyvisible --name '^Tarvelin' >/dev/null 2>&1 && die "the window is shown"
grep -q '^interf1=0$' "$XDG_CONFIG_HOME/Vellicor/Vellicor.conf" || die "no interface chosen"

# The baselines on the same interface, each on a pseudo-terminal: nload redrawing every 200 ms,
# bmon with a rate interval of 200 ms.
iface=$(awk -F: 'NR > 2 { gsub(/ /, "", $1); print $1; exit }' /proc/net/dev)
# The meter runs under script, directly or through a shell.
descendant() {
  local p child
  for p in "$1" $(pgrep -P "$1"); do
    for child in $(pgrep -x -P "$p" "$2"); do echo "$child"; return 0; done
  done
  return 1
}
start_meter() {
  local name=$1 command=$2 script_pid pid="" i
  sleep "$((rounds * (seconds + 5) + 30))" | TERM=xterm script -qfc "$command" /dev/null >/dev/null 2>&1 &
  script_pid=$!
  for ((i = 0; i < 50; i++)); do
    pid=$(descendant "$script_pid" "$name") && break
    sleep 0.1
  done
  [ -n "$pid" ] || die "$name did not start"
  echo "$pid"
}
nload_pid=$(start_meter nload "nload -t 200 -m $iface")
bmon_pid=$(start_meter bmon "bmon -p $iface -R 0.2")
if [ -x "$floor" ]; then
  "$floor" plain & floor_pids+=("$!")
  "$floor" tray >/dev/null 2>&1 & floor_pids+=("$!")
fi

sleep 2  # all of them past their start-up
# Rounds of `seconds` each, one after the other: every program measured in the same minute of
# each round, so a machine that gets busier or quieter moves all of them alike.
share() { awk -v ns="$1" -v ms="$2" 'BEGIN { printf "%.3f", 100 * ns / 1e6 / ms }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
a_cpu=() b_cpu=() c_cpu=() plain_cpu=() tray_cpu=() lighter=() above=()
floors_measured=0
[ "${#floor_pids[@]}" -eq 2 ] && floors_measured=1
for ((round = 0; round < rounds; round++)); do
  a0=$(cpu_ns "$app")
  b0=$(cpu_ns "$nload_pid")
  c0=$(cpu_ns "$bmon_pid")
  f0=()
  for pid in "${floor_pids[@]}"; do f0+=("$(cpu_ns "$pid")"); done
  w0=$(now_ms)
  sleep "$seconds"
  a1=$(cpu_ns "$app")
  b1=$(cpu_ns "$nload_pid")
  c1=$(cpu_ns "$bmon_pid")
  f1=()
  for pid in "${floor_pids[@]}"; do f1+=("$(cpu_ns "$pid")"); done
  w1=$(now_ms)
  a_cpu+=("$(share $((a1 - a0)) $((w1 - w0)))")
  b_cpu+=("$(share $((b1 - b0)) $((w1 - w0)))")
  c_cpu+=("$(share $((c1 - c0)) $((w1 - w0)))")
  lighter+=("$(ratio $((b1 - b0)) $((a1 - a0)))")
  if [ "$floors_measured" -eq 1 ] && [ -n "${f1[1]:-}" ]; then
    plain_cpu+=("$(share $((f1[0] - f0[0])) $((w1 - w0)))")
    tray_cpu+=("$(share $((f1[1] - f0[1])) $((w1 - w0)))")
    above+=("$(ratio $((a1 - a0)) $((f1[1] - f0[1])))")
  else
    floors_measured=0
  fi
done
a_peak=$(peak_kb "$app")
b_peak=$(peak_kb "$nload_pid")
c_peak=$(peak_kb "$bmon_pid")
a_private=$(private_kb "$app")
b_private=$(private_kb "$nload_pid")
c_private=$(private_kb "$bmon_pid")
a_pss=$(pss_kb "$app")
b_pss=$(pss_kb "$nload_pid")
c_pss=$(pss_kb "$bmon_pid")
kill "$nload_pid" "$bmon_pid" 2>/dev/null

mb() { awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }
fmedian() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
spread() { printf '%s\n' "$@" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }

echo "idle: $rounds rounds of $seconds s hidden in the tray, interface $iface chosen (index 0)"
printf '  %-28s %10s %13s   %s\n' "CPU % of a core" "median" "spread" "rounds"
printf '  %-28s %10s %13s   %s\n' "ombrisk" "$(fmedian "${a_cpu[@]}")" "$(spread "${a_cpu[@]}")" "${a_cpu[*]}"
printf '  %-28s %10s %13s   %s\n' "nload -t 200 (baseline)" "$(fmedian "${b_cpu[@]}")" "$(spread "${b_cpu[@]}")" "${b_cpu[*]}"
printf '  %-28s %10s %13s   %s\n' "bmon -R 0.2 (baseline)" "$(fmedian "${c_cpu[@]}")" "$(spread "${c_cpu[@]}")" "${c_cpu[*]}"
if [ "$floors_measured" -eq 1 ]; then
  printf '  %-28s %10s %13s   %s\n' "floor: one dump, loop" "$(fmedian "${plain_cpu[@]}")" "$(spread "${plain_cpu[@]}")" "${plain_cpu[*]}"
  printf '  %-28s %10s %13s   %s\n' "floor: one dump, Qt tray" "$(fmedian "${tray_cpu[@]}")" "$(spread "${tray_cpu[@]}")" "${tray_cpu[*]}"
fi
printf '  %-28s %10s %13s   %s\n' "nload / ombrisk" "$(fmedian "${lighter[@]}")" "$(spread "${lighter[@]}")" "${lighter[*]}"
if [ "$floors_measured" -eq 1 ]; then
  printf '  %-28s %10s %13s   %s\n' "ombrisk / Qt tray floor" "$(fmedian "${above[@]}")" "$(spread "${above[@]}")" "${above[*]}"
fi
printf '  %-28s %14s %12s %9s\n' "memory" "peak RSS (MB)" "private (MB)" "PSS (MB)"
printf '  %-28s %14s %12s %9s\n' "ombrisk" "$(mb "$a_peak")" "$(mb "$a_private")" "$(mb "$a_pss")"
printf '  %-28s %14s %12s %9s\n' "nload -t 200" "$(mb "$b_peak")" "$(mb "$b_private")" "$(mb "$b_pss")"
printf '  %-28s %14s %12s %9s\n' "bmon -R 0.2" "$(mb "$c_peak")" "$(mb "$c_private")" "$(mb "$c_pss")"
echo "  load average at the end: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo "  start-up to the icon docked: median ${startup_median} ms of ${later_starts[*]} ms (starts with settings)"
echo "                               median ${first_median} ms of ${first_starts[*]} ms (first starts)"

verdict=0
awk -v c="$(fmedian "${a_cpu[@]}")" 'BEGIN { exit !(c <= 0.08) }' ||
  { echo "  MISSED: CPU above 0.08 % of a core in the median"; verdict=1; }
awk -v x="$(fmedian "${lighter[@]}")" 'BEGIN { exit !(x >= 5) }' ||
  { echo "  MISSED: not 5 times lighter than nload in the median"; verdict=1; }
if [ "$floors_measured" -eq 1 ]; then
  for x in "${above[@]}"; do
    awk -v x="$x" 'BEGIN { exit !(x <= 1.2) }' ||
      { echo "  MISSED: a round more than 20 % above the Qt tray floor ($x)"; verdict=1; break; }
  done
fi
[ "$a_peak" -le $((27 * 1024)) ] || { echo "  MISSED: peak RSS above 27 MB"; verdict=1; }
[ "$startup_median" -le 300 ] || { echo "  MISSED: start-up above 300 ms"; verdict=1; }
[ "$verdict" -eq 0 ] && echo "  all targets met"
exit "$verdict"
