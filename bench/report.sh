#!/bin/sh
# Runs the quick benches after scripts/build and prints their figures as one Markdown report,
# headed by the date and the machine, so bench/README.md can carry the current figures as printed.
#   bench/report.sh [build folder] [cold-start runs]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
runs=${2:-7}
load=$(cut -d' ' -f1-3 /proc/loadavg)
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "## Figures of $(date -u '+%Y-%m-%d %H:%M UTC')"
echo
echo "Machine: $(nproc) cores ($cpu), $(free -g | awk '/^Mem:/ { print $2 }') GiB, load average $load at the start."
section() {
  echo
  echo "### $1"
  echo
  echo '```'
  shift
  "$@" 2>&1 | sed 's/[[:space:]]*$//'
  echo '```'
}
section "Test ticket (build/bench/ticket_bench)" "$build/bench/ticket_bench" 21
section "Page size (bench/page-size.mjs)" node "$here/page-size.mjs"
section "Web view: round trip, large answers, cold start, memory (bench/run-host-bench.sh, $runs cold starts)" \
  "$here/run-host-bench.sh" "$build" "$runs"
