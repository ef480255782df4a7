#!/usr/bin/env bash
# Usage: [BUILD_DIR=DIR] [RUNS=N] scripts/bench-echo.sh
# What an adapter's echo costs: one whole read of a configuration (`read config`) and a
# commission of one module, from a simulated module behind a line that echoes against the
# same behind one that does not, at 9600 and 115200 baud, in interleaved pairs. On the wire an
# echo is the request's own bytes once more (its wire time is the yardstick): a read waits no
# longer for it. Nothing is built or installed here, and nothing is a pass or fail: the
# numbers are for the note.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-test}"
ctl="$build/ctl/vk35ctl"
sim="$build/sim/vk35-sim"
runs="${RUNS:-9}"

work="$(mktemp -d)"
pids=()
cleanup() {
    [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Wall time (ms) of one run of a command.
wall_ms() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.1f", (e - s) * 1000 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Starts a simulator with these options; its device path goes to COM$1.
start_sim() {
    local port=$1; shift
    "$sim" "$@" >"$work/device$port" 2>"$work/log$port" &
    pids+=($!)
    for _ in $(seq 100); do grep -q . "$work/device$port" 2>/dev/null && break; sleep 0.05; done
    printf 'COM%s=%s\n' "$port" "$(head -n 1 "$work/device$port")" >>"$work/vk35tool/vk35tool.conf"
}

export XDG_CONFIG_HOME="$work"
mkdir -p "$work/vk35tool"
for baud in 9600 115200; do
    printf '[Ports]\n' >"$work/vk35tool/vk35tool.conf"
    start_sim 1 --baud "$baud"
    start_sim 2 --baud "$baud" --echo
    "$ctl" save COM1 -o "$work/template.json" --baud "$baud" >/dev/null
    : >"$work/log1"
    "$ctl" read COM1 config --baud "$baud" >/dev/null
    requests=$(grep -c '^rx' "$work/log1")
    echo_ms=$(awk -v n="$requests" -v b="$baud" 'BEGIN { printf "%.1f", n * 8 * 10 * 1000 / b }')
    for what in "read config" commission; do
        plain=(); echoed=()
        for _ in $(seq "$runs"); do
            if [ "$what" = commission ]; then
                rm -rf "$work/records"; mkdir "$work/records"
                plain+=("$(wall_ms "$ctl" commission COM1 "$work/template.json" --baud "$baud" --records "$work/records" --samples 3)")
                rm -rf "$work/records"; mkdir "$work/records"
                echoed+=("$(wall_ms "$ctl" commission COM2 "$work/template.json" --baud "$baud" --records "$work/records" --samples 3)")
            else
                plain+=("$(wall_ms "$ctl" read COM1 config --baud "$baud")")
                echoed+=("$(wall_ms "$ctl" read COM2 config --baud "$baud")")
            fi
        done
        p=$(printf '%s\n' "${plain[@]}" | median)
        e=$(printf '%s\n' "${echoed[@]}" | median)
        echo "== $baud baud, $what: plain line $p ms, echoing line $e ms (medians of $runs);" \
             "ratio $(awk -v p="$p" -v e="$e" 'BEGIN { printf "%.3f", e / p }')"
    done
    echo "   (read config: $requests requests; their echoes are ${echo_ms} ms on the wire)"
    kill "${pids[@]}"; wait 2>/dev/null || true; pids=()
done
