#!/usr/bin/env bash
# The real ombrisk's command line as a script meets it: --help and --version, a bad option, no
# ledger yet, a ledger written by hand read with no program running (and with no display at
# all: the report makes no window), the same while the program runs and holds the writer's
# lock (the report takes no lock and changes nothing), a ledger of the version before, a
# damaged ledger, reported from its sound rows with each skipped line named, FIFOs at the
# ledger's and the lock's places (nothing waits on them), and a data folder others may write in
# (not used, and said so). Prices typed under Russian settings give the same figures under the
# C locale (cron, a systemd timer) as under Russian settings.
#
# usage: run_report.sh path/to/ombrisk OUTPUT-FOLDER VERSION   (exit 77: a tool is missing)
set -uo pipefail
scenario=report
binary=$(realpath "$1")
out=$2/$scenario
version=$3
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=e2e_lib.sh
. "$here/e2e_lib.sh"
e2e_session flock sha256sum
export XDG_DATA_HOME=$out/home/.local/share
ledger=$XDG_DATA_HOME/Vellicor/ledger.csv

# report ARGS...: the program without a display, its output in $out/stdout and $out/stderr,
# its status in `status`.
report() {
  env -u DISPLAY -u WAYLAND_DISPLAY "$binary" "$@" >"$out/stdout" 2>"$out/stderr"
  status=$?
}
expect_status() {
  [ "$status" -eq "$1" ] ||
    fail "ombrisk $2 ended with status $status, not $1; stdout: $(cat "$out/stdout"); stderr: $(cat "$out/stderr")"
}
# json_check PYTHON-EXPRESSION: true when the expression holds for `r`, the report's JSON.
json_check() {
  python3 -c 'import json, sys
r = json.load(open(sys.argv[1]))
sys.exit(0 if eval(sys.argv[2]) else 1)' "$out/stdout" "$1"
}

report --help
expect_status 0 --help
head -1 "$out/stdout" | grep -q '^Usage: ombrisk' || fail "--help printed no usage: $(cat "$out/stdout")"
grep -q -- '--report\[=FORMAT\]' "$out/stdout" || fail "--help does not name --report"
report --version
expect_status 0 --version
[ "$(cat "$out/stdout")" = "ombrisk $version" ] || fail "--version printed '$(cat "$out/stdout")', not 'ombrisk $version'"
report --report --bogus
expect_status 2 "--report --bogus"
[ -s "$out/stdout" ] && fail "a usage error printed on standard output"
grep -q '^Usage: ombrisk' "$out/stderr" || fail "a usage error printed no usage on standard error"
note "--help, --version and a bad option answer as expected"

report --report
expect_status 1 "--report without a ledger"
grep -qF "$ledger" "$out/stderr" || fail "no word of the missing ledger: $(cat "$out/stderr")"
[ -e "$XDG_DATA_HOME/Vellicor" ] && fail "the report made the ledger's folder"
note "no ledger: status 1, $(cat "$out/stderr")"

# A ledger as the program writes it: today 1 MiB received and 2 KiB sent on eth-e2e, costing
# 1.5 roubles; the period with the default start day is this month.
today=$(date +%F)
month_first=$(date +%Y-%m-01)
mkdir -p "$(dirname "$ledger")"
{
  printf '\xEF\xBB\xBF'
  printf 'date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,last_sent_octets,last_seen,uncounted_readings,last_interface_index\r\n'
  printf '%s,eth-e2e,1048576,2048,1.5,,,,,,\r\n' "$today"
  printf 'end,,,,,,,,,,\r\n'
} >"$ledger"
before=$(sha256sum <"$ledger")

report --report=json
expect_status 0 "--report=json"
json_check "r['interface'] == 'eth-e2e' and r['interface_chosen'] is False" ||
  fail "not eth-e2e, the busiest: $(cat "$out/stdout")"
json_check "r['received_octets'] == 1048576 and r['sent_octets'] == 2048 and r['cost_roubles'] == 1.5" ||
  fail "the figures are not the ledger's: $(cat "$out/stdout")"
json_check "r['first'] == '$month_first' and r['day_rows'][0]['date'] == '$today'" ||
  fail "the period or the day is not this month's: $(cat "$out/stdout")"
[ -s "$out/stderr" ] && fail "a sound ledger gave a warning: $(cat "$out/stderr")"
report --report=csv --period=previous
expect_status 0 "--report=csv --period=previous"
sed -n 2p "$out/stdout" | grep -q '^previous,.*,eth-e2e,0,0,0,' ||
  fail "the previous period is not empty: $(cat "$out/stdout")"
report --report
expect_status 0 --report
grep -q 'eth-e2e' "$out/stdout" || fail "the text names no interface: $(cat "$out/stdout")"
[ "$(sha256sum <"$ledger")" = "$before" ] || fail "the report changed the ledger"
[ -e "$XDG_DATA_HOME/Vellicor/ledger.lock" ] && fail "the report made the writer's lock"
note "no program running, no display: json, csv and text read the ledger and leave it alone"

# Prices typed under Russian settings, stored as the window stores them: the report from cron or
# a systemd timer (the C locale) gives the same figures as under Russian settings.
mkdir -p "$(dirname "$(settings_file)")"
printf '[Config]\ntext1.text="1,5"\ntext1.separator=","\ntext2.text="0,5"\ntext2.separator=","\n' >"$(settings_file)"
# report_under LOCALE ARGS...: as report, under that locale (Qt's numbers follow LC_ALL even
# where the C library has no such locale installed).
report_under() {
  env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL="$1" "$binary" "${@:2}" >"$out/stdout" 2>"$out/stderr"
  status=$?
}
for locale in C.UTF-8 ru_RU.UTF-8; do
  report_under "$locale" --report=json
  expect_status 0 "--report=json under $locale"
  json_check "r['prices'] == {'received_roubles_per_mb': 1.5, 'sent_roubles_per_mb': 0.5}" ||
    fail "under $locale the prices typed as 1,5 and 0,5 read otherwise: $(cat "$out/stdout")"
  cp "$out/stdout" "$out/report-$locale.json"
  report_under "$locale" --report
  expect_status 0 "--report under $locale"
  cp "$out/stdout" "$out/report-$locale.txt"
done
cmp -s "$out/report-C.UTF-8.json" "$out/report-ru_RU.UTF-8.json" ||
  fail "the figures differ between C and Russian settings: $(diff "$out/report-C.UTF-8.json" "$out/report-ru_RU.UTF-8.json")"
grep -q '1,5' "$out/report-ru_RU.UTF-8.txt" ||
  fail "the text under Russian settings is not in their number form: $(cat "$out/report-ru_RU.UTF-8.txt")"
grep -q '1\.5' "$out/report-C.UTF-8.txt" ||
  fail "the text under C is not in its number form: $(cat "$out/report-C.UTF-8.txt")"
# C.UTF-8's short date names the month ("d MMM yyyy"): the text falls back to the ISO form.
month_last=$(date -d "$month_first +1 month -1 day" +%F)
grep -qF "Период: $month_first - $month_last" "$out/report-C.UTF-8.txt" ||
  fail "the text under C does not date in the ISO form: $(cat "$out/report-C.UTF-8.txt")"
grep -qF "Период: $(date -d "$month_first" +%d.%m.%Y) - $(date -d "$month_last" +%d.%m.%Y)" "$out/report-ru_RU.UTF-8.txt" ||
  fail "the text under Russian settings is not in their date form: $(cat "$out/report-ru_RU.UTF-8.txt")"
rm "$(settings_file)"
note "prices typed under Russian settings: the same figures under C and Russian settings, dates in each one's form"

# The program running: it holds the writer's lock; the report still reads.
start_program
wait_for 10 main_window || fail "the window did not appear"
wait_for 5 test -e "$XDG_DATA_HOME/Vellicor/ledger.lock" || fail "the program took no lock"
flock -n "$XDG_DATA_HOME/Vellicor/ledger.lock" true && fail "the program does not hold the lock"
report --report=json
expect_status 0 "--report=json while the program runs"
json_check "r['period'] == 'current' and r['first'] == '$month_first' and isinstance(r['received_octets'], int)" ||
  fail "no sound report while the program runs: $(cat "$out/stdout")"
alive || fail "the program ended while a report was made"
flock -n "$XDG_DATA_HOME/Vellicor/ledger.lock" true && fail "the program lost the lock to the report"
note "program running: the report reads, the program keeps its lock"
kill -TERM "$app"
expect_orderly_end SIGTERM

# A file of the version before (ten columns, no end row) is no damage.
export XDG_DATA_HOME=$out/previous
ledger=$XDG_DATA_HOME/Vellicor/ledger.csv
mkdir -p "$(dirname "$ledger")"
{
  printf 'date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,last_sent_octets,last_seen,uncounted_falls\r\n'
  printf '%s,eth-e2e,8192,512,0.75,,,,,\r\n' "$today"
} >"$ledger"
report --report=csv
expect_status 0 "--report=csv with a ledger of the version before"
[ -s "$out/stderr" ] && fail "a ledger of the version before gave a warning: $(cat "$out/stderr")"
sed -n 2p "$out/stdout" | grep -q "^current,$month_first,.*,eth-e2e,8192,512,0.75," ||
  fail "the row of the version before is not reported: $(cat "$out/stdout")"
note "a ledger of the version before reads without a warning"

# A damaged ledger, its last line cut short: the sound row is reported, the bad one and the cut
# one skipped, each named by its line on standard error; status 0.
export XDG_DATA_HOME=$out/damaged
ledger=$XDG_DATA_HOME/Vellicor/ledger.csv
mkdir -p "$(dirname "$ledger")"
{
  printf 'date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,last_sent_octets,last_seen,uncounted_readings,last_interface_index\r\n'
  printf '%s,eth-e2e,4096,1024,0.25,,,,,,\r\n' "$today"
  printf '%s,eth-e2e,not-a-number,1,1,,,,,,\r\n' "$today"
  printf '%s,eth-e2e,1,1,987.6' "$today" # cut inside its cost, 987.654
} >"$ledger"
before=$(sha256sum <"$ledger")
report --report=csv
expect_status 0 "--report=csv with a damaged ledger"
grep -q 'skipped' "$out/stderr" || fail "no word of the skipped rows: $(cat "$out/stderr")"
grep -qF "$ledger:3: skipped: a bad number of octets" "$out/stderr" ||
  fail "the bad row's line is not named: $(cat "$out/stderr")"
grep -qF "$ledger:4: skipped: cut short, no line end" "$out/stderr" ||
  fail "the cut row's line is not named: $(cat "$out/stderr")"
sed -n 2p "$out/stdout" | grep -q "^current,$month_first,.*,eth-e2e,4096,1024,0.25," ||
  fail "the sound row alone is not reported: $(cat "$out/stdout")"
[ "$(sha256sum <"$ledger")" = "$before" ] || fail "the report changed the damaged ledger"
note "damaged ledger: $(tr '\n' '|' <"$out/stderr")"
# A FIFO at the ledger's place and at the lock's: the report answers at once with status 1 and
# the reason, and the program starts, shows its window and ends as usual, waiting on neither.
export XDG_DATA_HOME=$out/fifo
ledger=$XDG_DATA_HOME/Vellicor/ledger.csv
mkdir -p "$(dirname "$ledger")"
mkfifo "$ledger" "$XDG_DATA_HOME/Vellicor/ledger.lock"
env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$binary" --report >"$out/stdout" 2>"$out/stderr"
status=$?
[ "$status" -eq 124 ] && fail "the report waited on the FIFO at $ledger"
expect_status 1 "--report with a FIFO at the ledger's place"
grep -qF "$ledger" "$out/stderr" || fail "no word of the FIFO: $(cat "$out/stderr")"
start_program
wait_for 10 main_window || fail "the window did not appear with a FIFO at the ledger's place"
alive || fail "the program ended with a FIFO at the ledger's place"
kill -TERM "$app"
expect_orderly_end SIGTERM
[ -p "$ledger" ] || fail "the FIFO at the ledger's place was replaced without a lock"
note "FIFOs at ledger.csv and ledger.lock: $(cat "$out/stderr")"

# A data folder others may write in: the ledger there is not read, and the report says why.
export XDG_DATA_HOME=$out/shared
ledger=$XDG_DATA_HOME/Vellicor/ledger.csv
mkdir -p "$(dirname "$ledger")"
printf 'date,interface,received_octets,sent_octets,cost_roubles,boot,last_received_octets,last_sent_octets,last_seen,uncounted_falls\r\n' >"$ledger"
chmod 0777 "$XDG_DATA_HOME"
report --report
expect_status 1 "--report with a data folder others may write in"
grep -qF "others may write in the folder $XDG_DATA_HOME" "$out/stderr" ||
  fail "no word of the folder others may write in: $(cat "$out/stderr")"
note "a folder others may write in: $(cat "$out/stderr")"
note "passed"
