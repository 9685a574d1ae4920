#!/bin/sh
# Runs host_bench on a private portrait Xvfb display (the kiosk's 1080 x 1920 screen).
#   bench/run-host-bench.sh [build folder] [cold-start runs] [all|trip|cold]
set -eu
build=${1:-$(dirname "$0")/../build}
shift || true
exec xvfb-run -a -s "-screen 0 1080x1920x24 -nolisten tcp" "$build/bench/host_bench" "$@"
