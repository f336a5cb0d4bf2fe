#!/usr/bin/env bash
# The window's figures, each beside its target: start to first frame,
# the fades, processor use while waiting and while playing, peak memory
# and key-to-screen latency. Runs the real zantik under its own Xvfb with
# openbox and plays it through xdotool; the figures come from the window's
# timing log (ZANTIK_LATENCY_LOG) and from /proc.
#
#   bench/window_report.sh [BUILD_DIR]     (default: build/bench, built
#                                           as Release when missing)
# Run by hand; needs xvfb, openbox, xdotool, numlockx.
set -euo pipefail

root_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root_dir/build/bench}
presses=${ZANTIK_BENCH_PRESSES:-240}

if [ ! -x "$build_dir/zantik" ]; then
    cmake -S "$root_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DZANTIK_TESTS=OFF >/dev/null
    cmake --build "$build_dir" -j "$(nproc)" >/dev/null
fi
for tool in Xvfb openbox xdotool numlockx; do
    command -v "$tool" >/dev/null || { echo "window_report: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d /tmp/zantik-window-bench-XXXXXX)
xvfb_pid=""
openbox_pid=""
zantik_pid=""
cleanup() {
    for pid in $zantik_pid $openbox_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Our own display, whichever number is free.
exec {display_fd}>"$work/display"
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "window_report: Xvfb cannot start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
openbox >/dev/null 2>&1 &
openbox_pid=$!
sleep 0.5
numlockx on

cp "$build_dir"/game/*.pic "$build_dir"/game/*.pal "$work"/
log="$work/timing.log"
clock_ticks=$(getconf CLK_TCK)

# Processor time of a process or thread in clock ticks (user + system).
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$1"; }
loads() { grep -c '^load ' "$log" || true; }
wait_for_loads() {
    for _ in $(seq 400); do [ "$(loads)" -ge "$1" ] && return 0; sleep 0.05; done
    echo "window_report: the game did not get that far" >&2
    exit 1
}

(cd "$work" && exec env ZANTIK_LATENCY_LOG="$log" "$build_dir/zantik" >"$work/out.txt" 2>&1) &
zantik_pid=$!
window=$(timeout 10 xdotool search --sync --name '^zantik$' | head -1)
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true

# The intro page: faded in, then waiting for SPACE.
wait_for_loads 101
sleep 0.5
idle_seconds=5
before=$(cpu_ticks "/proc/$zantik_pid/stat")
sleep "$idle_seconds"
after=$(cpu_ticks "/proc/$zantik_pid/stat")
idle_cpu=$(awk -v t=$((after - before)) -v hz="$clock_ticks" -v s="$idle_seconds" \
    'BEGIN { printf "%.2f", 100 * t / hz / s }')

# The game: two pages, the fade-in, then the NEXT and BEEP options toggled
# in turn: keys that always change the screen at once (a refused stone move
# would wait for the next fall step), so that each latency is the window's.
xdotool key space
sleep 0.3
xdotool key space
wait_for_loads 303
sleep 0.3
keys=$(printf 'nb%.0s' $(seq $((presses / 2))))
main_before=$(cpu_ticks "/proc/$zantik_pid/task/$zantik_pid/stat")
play_start=$(date +%s.%N)
xdotool type --delay 90 "$keys"
play_end=$(date +%s.%N)
main_after=$(cpu_ticks "/proc/$zantik_pid/task/$zantik_pid/stat")
play_cpu=$(awk -v t=$((main_after - main_before)) -v hz="$clock_ticks" \
    -v s="$(awk -v a="$play_start" -v b="$play_end" 'BEGIN { print b - a }')" \
    'BEGIN { printf "%.2f", 100 * t / hz / s }')
sleep 0.3
peak_kb=$(awk '/^VmHWM/ { print $2 }' "/proc/$zantik_pid/status")

xdotool type X
for _ in $(seq 100); do kill -0 "$zantik_pid" 2>/dev/null || break; sleep 0.05; done
status=0
wait "$zantik_pid" || status=$?
zantik_pid=""

renderer=$(awk '$1 == "renderer" { print $2; exit }' "$log")
refresh=$(awk '$1 == "renderer" { print $4; exit }' "$log")
interval_ms=$(awk -v r="$refresh" 'BEGIN { if (r <= 0) r = 60; printf "%.2f", 1000 / r }')
first_ms=$(awk '$1 == "first_present" { printf "%.1f", $2 / 1000; exit }' "$log")

# The first fade: its 101 loads, and the distinct frames presented from
# its first load until one frame after its last.
fade=$(awk -v interval="$interval_ms" '
    $1 == "load" && n < 101 { t[n++] = $2 }
    $1 == "present" { pt[m] = $2; pc[m++] = $3 }
    END {
        end = t[100] + interval * 1000
        for (i = 0; i < m; i++) if (pt[i] >= t[0] && pt[i] <= end && !(pc[i] in seen)) {
            seen[pc[i]] = 1; frames++
        }
        printf "%.3f %d", (t[100] - t[0]) / 1e6, frames
    }' "$log")
fade_seconds=${fade% *}
fade_frames=${fade#* }

latency=$(awk '$1 == "latency" { print $2 / 1000 }' "$log" | sort -n | awk '
    { v[++n] = $1 }
    END {
        if (n == 0) { print "0 0 0 0"; exit }
        p50 = v[int(0.50 * n + 0.999999)]; p99 = v[int(0.99 * n + 0.999999)]
        printf "%d %.2f %.2f %.2f", n, p50, p99, v[n]
    }')
read -r latency_n latency_p50 latency_p99 latency_max <<<"$latency"
latency_target=$(awk -v i="$interval_ms" 'BEGIN { printf "%.2f", i + 2 }')

verdict() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { print (v >= lo && v <= hi) ? "ok" : "MISSED" }'; }

echo "zantik window report ($renderer renderer, refresh ${refresh} Hz -> frame every ${interval_ms} ms)"
printf '%-44s %12s   %-22s %s\n' "figure" "measured" "target" ""
printf '%-44s %12s   %-22s %s\n' "start to first frame presented" "${first_ms} ms" "<= 150 ms" \
    "$(verdict "$first_ms" 0 150)"
printf '%-44s %12s   %-22s %s\n' "fade: 101 register loads took" "${fade_seconds} s" "0.2 - 0.4 s" \
    "$(verdict "$fade_seconds" 0.2 0.4)"
printf '%-44s %12s   %-22s %s\n' "fade: distinct frames presented" "$fade_frames" ">= 10" \
    "$(verdict "$fade_frames" 10 1000000)"
printf '%-44s %12s   %-22s %s\n' "processor waiting for a key (whole process)" "${idle_cpu} %" \
    "<= 2 % of a core" "$(verdict "$idle_cpu" 0 2)"
printf '%-44s %12s   %-22s %s\n' "presenting thread during play" "${play_cpu} %" "<= 5 % of a core" \
    "$(verdict "$play_cpu" 0 5)"
printf '%-44s %12s   %-22s %s\n' "peak memory (VmHWM)" "$((peak_kb / 1024)) MB" "<= 40 MB" \
    "$(verdict "$((peak_kb / 1024))" 0 40)"
printf '%-44s %12s   %-22s %s\n' "key presses answered by a frame" "$latency_n" ">= 200" \
    "$(verdict "$latency_n" 200 1000000)"
printf '%-44s %12s   %-22s %s\n' "key to screen latency p50" "${latency_p50} ms" "" ""
printf '%-44s %12s   %-22s %s\n' "key to screen latency p99" "${latency_p99} ms" \
    "<= ${latency_target} ms" "$(verdict "$latency_p99" 0 "$latency_target")"
printf '%-44s %12s   %-22s %s\n' "key to screen latency max" "${latency_max} ms" "" ""
printf '%-44s %12s   %-22s %s\n' "exit status after the X command" "$status" "0" \
    "$(verdict "$status" 0 0)"
