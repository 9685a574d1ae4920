#!/usr/bin/env bash
# Fuzzes every harness for real (after `scripts/build --sanitized`), each for the given seconds
# (default 120), niced, on a scratch copy of its corpus, and prints the figures per harness.
# A crash, leak or hang stops that harness and leaves the input under out/fuzz/<harness>/.
#   bench/fuzz.sh [seconds] [harness...]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-120}"
shift || true
build=build/asan/fuzz
# The same leak suppression as the tests: fontconfig's own start-up, nothing of ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan-suppressions.txt}"
harnesses=("$@")
[ ${#harnesses[@]} -eq 0 ] && harnesses=(dispatcher service_bodies ticket image_name scenario)
# Inputs a second each harness should reach: the ticket lays out and writes a PDF per input.
goal_of() { [ "$1" = ticket ] && echo 100 || echo 1000; }
printf '%-16s %8s %12s %10s %8s %8s %s\n' harness seconds executions inputs/s goal corpus result
total=0
failed=0
for name in "${harnesses[@]}"; do
  out="out/fuzz/$name"
  rm -rf "$out" && mkdir -p "$out/corpus"
  cp fuzz/"$name"/corpus/* "$out/corpus/"
  log="$out/fuzz.log"
  # shellcheck disable=SC2046  # the harness's options, one word each
  nice -n 10 "$build/${name}_fuzz" $(cat "$build/${name}_fuzz.options") -max_total_time="$seconds" \
    -timeout=20 -rss_limit_mb=3072 -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" >"$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  result=ok
  [ "$rc" -ne 0 ] && { result="FAILED (see $log)"; failed=1; }
  goal=$(goal_of "$name")
  [ "${speed:-0}" -lt "$goal" ] && result="$result, under the goal"
  printf '%-16s %8s %12s %10s %8s %8s %s\n' "$name" "$seconds" "${runs:-?}" "${speed:-?}" ">= $goal" \
    "$(ls "$out/corpus" | wc -l)" "$result"
  total=$((total + ${runs:-0}))
done
echo "executions in all: $total"
exit "$failed"
