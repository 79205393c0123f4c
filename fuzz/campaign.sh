#!/usr/bin/env bash
# A fuzzing campaign: builds the libFuzzer programs with clang under ASan and UBSan (in
# build/fuzz), runs each target for a while (two at a time), adds the inputs that reached new
# code to fuzz/corpus/<target>/ (at most a few dozen per target, the smallest kept), and writes
# executions and findings per target to fuzz/campaign.txt. A finding leaves its input in
# build/fuzz/findings/ and makes the script fail; fix it, add a test, rerun.
#
# usage: [FUZZ_BUILD=folder] [FUZZ_RUNS=n] [FUZZ_PARALLEL=n] [FUZZ_WORKERS=n] [FUZZ_KEEP_GOING=1]
#        fuzz/campaign.sh [seconds per target] [target...]
# Without a time, if_table and settings_ini run 1800 s and the others 600 s: the two slow
# targets first, side by side, then the others. FUZZ_RUNS ends each target after that many
# executions or at its time, whichever comes first (in fork mode at the end of the job that
# passes them); FUZZ_PARALLEL runs that many targets at a time (2 unless given); FUZZ_WORKERS
# runs each target in libFuzzer's fork mode with that many workers, a core each;
# FUZZ_KEEP_GOING=1 goes on past a finding (fork mode, one worker unless told), each one still
# kept in build/fuzz/findings/ and counted: for a campaign over a fault known and being mended
# elsewhere. The figures are added to fuzz/campaign.txt under the day's heading; earlier ones
# stay.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] &&
  targets=(if_table settings_ini number_text conversions ledger_text report plan_settings boot_id
           hand_over)
build=${FUZZ_BUILD:-build/fuzz}  # the libFuzzer build folder
findings=$build/findings
cap=40  # files per target's corpus
parallel=${FUZZ_PARALLEL:-2}
workers=${FUZZ_WORKERS:-}
[ -n "${FUZZ_KEEP_GOING:-}" ] && workers=${workers:-1}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOMBRISK_FUZZ=ON -DOMBRISK_GUI=OFF >/dev/null || exit 1
cmake --build "$build" --target "${targets[@]/#/fuzz_}" || exit 1
mkdir -p "$findings"

options() {
  case "$1" in
    # Text inputs stay short: a price box or a date is a line, not a page.
    number_text | conversions) echo "-max_len=256" ;;
    if_table) echo "-max_len=40000" ;;
    # QSettings keeps parsed files in a process-wide cache on purpose, which the per-input
    # leak check would take for leaks (and pay a full heap scan for each input); LeakSanitizer
    # still checks the whole run at exit.
    settings_ini) echo "-max_len=4096 -detect_leaks=0" ;;
    # A ledger and settings of a page or two; a request is a line; a boot id file is read up
    # to 4096 bytes, so longer ones are tried too.
    report | plan_settings) echo "-max_len=1024" ;;
    hand_over) echo "-max_len=256" ;;
    boot_id) echo "-max_len=8192" ;;
  esac
}

seconds_for() {
  if [ -n "$seconds" ]; then
    echo "$seconds"
    return
  fi
  case "$1" in
    # 10 M executions take these two longer than 10 minutes.
    if_table | settings_ini) echo 1800 ;;
    *) echo 600 ;;
  esac
}

# Allocation stacks cost settings_ini a quarter of its rate: every one of QSettings' many
# allocations is unwound and stored. Only reports lose them (replaying the saved input brings
# them back); what ASan catches stays the same. Options already in ASAN_OPTIONS are kept.
sanitizer_options() {
  case "$1" in
    settings_ini) echo "${ASAN_OPTIONS:+$ASAN_OPTIONS:}malloc_context_size=0" ;;
    *) echo "${ASAN_OPTIONS:-}" ;;
  esac
}

run() {
  local t=$1 work
  work=$(mktemp -d)
  cp fuzz/corpus/"$t"/* "$work"/
  # shellcheck disable=SC2046
  local extra=()
  [ -n "${FUZZ_RUNS:-}" ] && extra+=("-runs=$FUZZ_RUNS")
  [ -n "$workers" ] && extra+=("-fork=$workers")
  [ -n "${FUZZ_KEEP_GOING:-}" ] && extra+=(-ignore_crashes=1)
  # shellcheck disable=SC2046
  ASAN_OPTIONS=$(sanitizer_options "$t") "$build/fuzz/fuzz_$t" $(options "$t") \
    -max_total_time="$(seconds_for "$t")" -print_final_stats=1 "${extra[@]}" \
    -artifact_prefix="$findings/$t-" "$work" >"$findings/$t.log" 2>&1
  echo "$?" >"$findings/$t.rc"
  # New inputs that add coverage over the corpus, the smallest first, up to the cap.
  local merged
  merged=$(mktemp -d)
  cp fuzz/corpus/"$t"/* "$merged"/
  "$build/fuzz/fuzz_$t" $(options "$t") -merge=1 -artifact_prefix="$findings/merge-$t-" "$merged" "$work" \
    >"$findings/$t.merge.log" 2>&1
  local room=$((cap - $(ls fuzz/corpus/"$t" | wc -l)))
  for f in $(ls -Sr "$merged"); do
    [ "$room" -le 0 ] && break
    if [ ! -e "fuzz/corpus/$t/$f" ]; then
      cp "$merged/$f" "fuzz/corpus/$t/$f"
      room=$((room - 1))
    fi
  done
  rm -rf "$work" "$merged"
}

# Two at a time unless told: the machine this was first run on has two cores.
running=0
for t in "${targets[@]}"; do
  run "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

# The figures go to a file first: a block in a pipeline runs in a subshell, whose status
# would be lost.
status=0
summary=$findings/summary.txt
{
  if [ -n "$seconds" ]; then
    per_target="at most $seconds s per target"
  else
    per_target="600 s per target, if_table and settings_ini 1800 s"
  fi
  [ -n "${FUZZ_RUNS:-}" ] && per_target="$per_target, at most $FUZZ_RUNS executions"
  [ -n "$workers" ] && per_target="$per_target, fork mode with $workers workers"
  [ -n "${FUZZ_KEEP_GOING:-}" ] && per_target="$per_target going on past findings"
  echo
  echo "# Fuzz campaign of $(date -u +%Y-%m-%d), $per_target, libFuzzer + ASan + UBSan"
  printf '%-14s %14s %10s %8s %8s %8s %8s %s\n' target executions exec/s seconds cov ft corpus \
    findings
  for t in "${targets[@]}"; do
    log=$findings/$t.log
    execs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log" | tail -1)
    rate=$(awk '/stat::average_exec_per_sec/ {print $2}' "$log" | tail -1)
    # The time run: "Done N runs in S second(s)", or fork mode's "INFO: exiting: 0 time: Ss".
    time=$(sed -n -e 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' \
                  -e 's/^INFO: exiting: .* time: \([0-9]*\)s.*/\1/p' "$log" | tail -1)
    # Coverage and features of the last status line; fork mode's "#N: cov: ..." gives the
    # executions too.
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    if [ -z "$execs" ]; then
      execs=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -1)
      [ -n "$execs" ] && [ -n "$time" ] && [ "$time" -gt 0 ] && rate=$((execs / time))
    fi
    found=$(ls "$findings/$t"-crash-* "$findings/$t"-leak-* "$findings/$t"-timeout-* \
              "$findings/$t"-oom-* 2>/dev/null | wc -l)
    printf '%-14s %14s %10s %8s %8s %8s %8s %s\n' "$t" "${execs:-?}" "${rate:-?}" "${time:-?}" \
      "${cov:-?}" "${ft:-?}" "$(ls fuzz/corpus/"$t" | wc -l)" "$found"
    [ "$found" -eq 0 ] && [ "$(cat "$findings/$t.rc")" -eq 0 ] || status=1
  done
} >"$summary"
tee -a fuzz/campaign.txt <"$summary"
[ "$status" -eq 0 ] || echo "campaign: findings or failures, see $findings/" >&2
exit "$status"
