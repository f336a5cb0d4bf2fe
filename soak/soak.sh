#!/bin/sh
# The soak run: the long versions of the tests that play, kill and fuzz.
#
#   soak/soak.sh
#
# ZANTIK_SOAK_BUILD          build folder (default: build/soak in the source tree)
# ZANTIK_SOAK_KEYS           keys each random-play test plays (default 1000000)
# ZANTIK_SOAK_KILLS          kills of a saving game (default 1000)
# ZANTIK_SOAK_TRIALS         trials of two copies saving in one folder (default 200)
# ZANTIK_SOAK_FUZZ_SECONDS   seconds per fuzz target, 0 to leave them out
#                            (default 120; needs clang)
# ZANTIK_SOAK_SEED           random seed of the random play
#
# Ends with status 1 when any part failed.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/.." && pwd)
build=${ZANTIK_SOAK_BUILD:-$source_dir/build/soak}
keys=${ZANTIK_SOAK_KEYS:-1000000}
kills=${ZANTIK_SOAK_KILLS:-1000}
trials=${ZANTIK_SOAK_TRIALS:-200}
fuzz_seconds=${ZANTIK_SOAK_FUZZ_SECONDS:-120}

cmake -S "$source_dir" -B "$build" -DZANTIK_WINDOW=OFF >/dev/null
cmake --build "$build" --target zantik-headless zantik_art_files test_random_play \
    test_bad_files test_save_crash soak_kill -j 4 >/dev/null

failed=""
run() {
    name=$1
    shift
    echo "== $name"
    if ! "$@"; then
        failed="$failed $name"
    fi
}

run "random play, $keys keys a test" env ZANTIK_SOAK_KEYS="$keys" "$build/tests/test_random_play"
run "bad files, $trials trials of two copies" env ZANTIK_SOAK_TRIALS="$trials" \
    "$build/tests/test_bad_files"
run "save crash" "$build/tests/test_save_crash"
run "kill soak, $kills kills" "$build/soak/soak_kill" "$build/zantik-headless" "$kills"
if [ "$fuzz_seconds" -gt 0 ]; then
    if command -v clang++ >/dev/null 2>&1; then
        run "fuzz targets, $fuzz_seconds s each" env ZANTIK_FUZZ_JOBS="${ZANTIK_FUZZ_JOBS:-3}" \
            "$source_dir/tests/fuzz/run_fuzzers.sh" "$fuzz_seconds"
    else
        echo "== fuzz targets: left out, no clang++"
    fi
fi

if [ -n "$failed" ]; then
    echo "soak: failed:$failed" >&2
    exit 1
fi
echo "soak: all passed"
