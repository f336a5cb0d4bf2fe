#!/usr/bin/env bash
# The window tests while every core is busy: starts one busy process per
# core, runs ctest in a build folder and ends the load, by the processes'
# ids, on every way out (and ctest with its tests when interrupted).
#
#   tests/desktop/window_under_load.sh BUILD_DIR [CTEST_ARGS...]
#
# Without CTEST_ARGS: every desktop test 20 times over, side by side:
# -L desktop -j 8 --repeat until-fail:20 --output-on-failure.
# ZANTIK_LOAD_PROCESSES sets how many busy processes (the cores' count).
set -euo pipefail

if [ $# -lt 1 ] || [ ! -f "$1/CTestTestfile.cmake" ]; then
    echo "usage: $0 BUILD_DIR [CTEST_ARGS...]  (BUILD_DIR holds a configured build)" >&2
    exit 2
fi
build_dir=$1
shift
ctest_args=("$@")
[ ${#ctest_args[@]} -eq 0 ] && ctest_args=(-L desktop -j 8 --repeat until-fail:20 --output-on-failure)

load_pids=()
ctest_group=""
# shellcheck disable=SC2317  # run by the traps
end_tests() {
    [ -n "$ctest_group" ] || return 0
    # ctest and the tests it started, as one process group; what does not
    # end when asked is ended.
    kill -TERM -- "-$ctest_group" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 -- "-$ctest_group" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL -- "-$ctest_group" 2>/dev/null || true
    ctest_group=""
}
# shellcheck disable=SC2317
end_load() {
    [ ${#load_pids[@]} -eq 0 ] && return 0
    kill "${load_pids[@]}" 2>/dev/null || true
    wait "${load_pids[@]}" 2>/dev/null || true
    echo "load ended: ${#load_pids[@]} processes"
    load_pids=()
}
trap end_load EXIT
trap 'end_tests; exit 130' INT
trap 'end_tests; exit 143' TERM HUP

processes=${ZANTIK_LOAD_PROCESSES:-$(nproc)}
for ((i = 0; i < processes; ++i)); do
    yes >/dev/null &
    load_pids+=($!)
done
echo "load: $processes busy processes, pids ${load_pids[*]}"
echo "ctest ${ctest_args[*]}"

start=$(date +%s)
status=0
cd "$build_dir"
# In the background, so that a signal reaches the traps at once; in a
# process group of its own, so that the traps can end it with its tests.
setsid ctest "${ctest_args[@]}" &
ctest_group=$!
wait "$ctest_group" || status=$?
ctest_group=""
echo "ctest ended with status $status after $(($(date +%s) - start)) s;" \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
