#!/bin/bash
# Stops bench/fall_timing (SIGSTOP, then SIGCONT) for a while at several
# moments after its start, the first ones inside the speed measurement,
# and prints the speed count and the fall steps each run measured: a stall
# of the host must change neither.
#   bench/stall_report.sh BUILD_DIR [SECONDS_STOPPED [MOMENT...]]
set -euo pipefail
build=${1:?usage: bench/stall_report.sh BUILD_DIR [SECONDS_STOPPED [MOMENT...]]}
stopped=${2:-0.4}
shift $(($# < 2 ? $# : 2))
moments=("${@:-0.6 0.9 1.2}")
bench="$build/bench/fall_timing"
[[ -x $bench ]] || { echo "no $bench: build the target fall_timing first" >&2; exit 2; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for at in ${moments[@]}; do
    "$bench" >"$out" &
    pid=$!
    sleep "$at"
    kill -STOP "$pid"
    sleep "$stopped"
    kill -CONT "$pid"
    wait "$pid" || true
    echo "stopped for $stopped s at $at s:"
    grep -E '^(speed_count|fall step|level 1 step)' "$out" | sed 's/^/  /'
done
