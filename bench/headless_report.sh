#!/usr/bin/env bash
# The headless runner's figures on a long script: peak memory, games a
# second and key bytes a second. The script is 10 000 short games of 100
# key bytes each (two SPACEs, 95 moves and turns, t, SPACE, r): 1 000 000
# key bytes, every one read. Then the same for 4 MiB of plain key bytes
# all read at the first page. With a second build folder, its runner is
# measured beside this one's.
#
#   bench/headless_report.sh [BUILD_DIR [OTHER_BUILD_DIR]]
#                           (default: build/bench, built as Release when missing)
# Run by hand; needs python3 and GNU time (/usr/bin/time).
set -euo pipefail

root_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root_dir/build/bench}
other_dir=${2:-}

if [ ! -x "$build_dir/zantik-headless" ]; then
    cmake -S "$root_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DZANTIK_TESTS=OFF >/dev/null
    cmake --build "$build_dir" -j "$(nproc)" --target zantik-headless zantik_art_files >/dev/null
fi
[ -x /usr/bin/time ] || { echo "headless_report: GNU time (/usr/bin/time) is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/zantik-headless-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'EOF'
import random, sys
work = sys.argv[1]
rng = random.Random(1)
games = []
for _ in range(10000):
    games.append("  " + "".join(rng.choice("4656") for _ in range(95)) + "t r")
open(work + "/games.txt", "w").write("".join(games))
open(work + "/plain.txt", "w").write("x" * (4 * 1024 * 1024))
EOF

echo "load: $(uptime)"
printf '%-12s %-16s %10s %10s %12s %14s\n' runner script "peak RSS" seconds "games/s" "key bytes/s"
for dir in "$build_dir" $other_dir; do
    runner=$dir/zantik-headless
    art=$work/art-$(basename "$dir")
    mkdir -p "$art"
    cp "$dir"/game/*.pic "$dir"/game/*.pal "$art"/
    for script in games plain; do
        status=0
        /usr/bin/time -f '%M %e' -o "$work/time" "$runner" --dir "$art" --keys "$work/$script.txt" \
            --max-polls 2000000000 --log "$work/log" 2>/dev/null || status=$?
        [ "$status" = 3 ] || { echo "headless_report: $runner ended with $status" >&2; exit 1; }
        read -r kib seconds < <(tail -1 "$work/time")
        keys=$(grep -c '^key ' "$work/log")
        games=$(grep -c '^mode 19' "$work/log")
        python3 -c "
import sys
kib, seconds, keys, games = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
seconds = max(seconds, 0.01)
print('%-12s %-16s %7.1f MB %10.2f %12.0f %14.0f' % (sys.argv[5], sys.argv[6], kib / 1024, seconds,
      (games - 1) / seconds, keys / seconds))
" "$kib" "$seconds" "$keys" "$games" "$(basename "$dir")" "$script"
    done
done
echo "target: peak RSS at most 8 MB on the 1 000 000-key script"
