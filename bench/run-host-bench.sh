#!/bin/sh
# Runs host_bench on a private portrait Xvfb display (the kiosk's 1080 x 1920 screen).
#   bench/run-host-bench.sh [build folder] [cold-start runs] [all|trip|cold]
# KIOSK_BENCH_SCREEN=720x1280 runs it on another screen, where the page is scaled to fit: its
# cold start beside the kiosk screen's shows what the scaling costs.
set -eu
build=${1:-$(dirname "$0")/../build}
shift || true
exec xvfb-run -a -s "-screen 0 ${KIOSK_BENCH_SCREEN:-1080x1920}x24 -nolisten tcp" "$build/bench/host_bench" "$@"
