#!/bin/sh
# Builds the fuzz targets with clang and runs each one for SECONDS seconds
# on its corpus (the seeds and what earlier runs found), all side by side.
#
#   tests/fuzz/run_fuzzers.sh SECONDS
#
# ZANTIK_FUZZ_BUILD   build folder (default: build/fuzz in the source tree)
# ZANTIK_FUZZ_JOBS    processes per target (default 1)
# ZANTIK_JOBS         parallel jobs of the build (default: the cores)
#
# New inputs go to the build folder's fuzz-corpus/, never into the seeds.
# An input that crashes a target is kept in fuzz-crashes/ and the script
# ends with status 1 once every target has run.
set -eu

seconds=${1:?usage: run_fuzzers.sh SECONDS}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=${ZANTIK_FUZZ_BUILD:-$source_dir/build/fuzz}
jobs=${ZANTIK_FUZZ_JOBS:-1}

generator=""
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    generator="-G Ninja"
fi
# ccache, where it is installed, for the builds after the first.
launcher=""
if command -v ccache >/dev/null; then
    launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi
CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build" $generator $launcher -DZANTIK_FUZZ=ON \
    -DZANTIK_WINDOW=OFF -DZANTIK_BENCH=OFF -DZANTIK_TESTS=ON -DZANTIK_WERROR=ON >/dev/null
cmake --build "$build" --target fuzzers -j "${ZANTIK_JOBS:-$(nproc)}" >/dev/null

# The longest input worth trying per target: a picture needs its 1540-byte
# header before the first pixel, a palette file is read up to 1536 bytes.
max_len() {
    case $1 in
        fuzz_picture | fuzz_png) echo 16384 ;;
        fuzz_palette) echo 2048 ;;
        *) echo 1024 ;;
    esac
}

# One target: replays its corpus, then fuzzes until the time is up.
# Prints one line; its status says whether it found a crash.
fuzz_one() {
    target=$1
    program=$build/tests/fuzz/$target
    if [ ! -x "$program" ]; then
        echo "$target: not built" >&2
        return 1
    fi
    corpus=$build/fuzz-corpus/$target
    crashes=$build/fuzz-crashes
    mkdir -p "$corpus" "$crashes"
    log=$build/fuzz-$target.log
    fork=""
    if [ "$jobs" -gt 1 ]; then
        fork="-fork=$jobs"
    fi
    # One allocation of more than 512 MB is a fault too: no input of any
    # target needs it, and a crafted length asking for it is what is sought.
    if "$program" $fork -max_total_time="$seconds" -max_len="$(max_len $target)" \
        -malloc_limit_mb=512 -print_final_stats=1 -artifact_prefix="$crashes/$target-" \
        "$corpus" "$here/corpus/$target" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
        # fork mode prints a running total instead: "#N: cov: ..."
        [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\): cov.*/\1/p' "$log" | tail -n 1)
        echo "$target: ${runs:-?} runs, no crash"
    else
        echo "$target: FAILED, see $log" >&2
        tail -n 20 "$log" >&2
        return 1
    fi
}

# The targets run side by side.
targets="fuzz_picture fuzz_palette fuzz_top_ten fuzz_key_script fuzz_png fuzz_replay"
pids=""
for target in $targets; do
    fuzz_one "$target" &
    pids="$pids $!"
done
failed=""
set -- $targets
for pid in $pids; do
    wait "$pid" || failed="$failed $1"
    shift
done

if [ -n "$failed" ]; then
    echo "fuzz targets that failed:$failed" >&2
    exit 1
fi
