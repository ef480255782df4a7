#!/usr/bin/env bash
# Usage: [BUILD_DIR=DIR] [RUNS=N] scripts/bench-echo.sh
# What an adapter's echo costs: one whole read of a configuration (`read config`) and a
# commission of one module, from a simulated module behind a line that echoes against the
# same behind one that does not, at 9600 and 115200 baud, in interleaved pairs. On the wire an
# echo is the request's own bytes once more (its wire time is printed beside): a read waits no
# longer for it. Nothing is a pass or fail: the numbers are for the note.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/scripts/bench-lib.sh" vk35ctl vk35-sim
runs="${RUNS:-9}"

# Starts a simulator with these options; its device path goes to COM$1.
start_sim() {
    local port=$1
    shift
    "$sim" "$@" >"$work/device$port" 2>"$work/log$port" &
    pids+=($!)
    for _ in $(seq 100); do grep -q . "$work/device$port" 2>/dev/null && break; sleep 0.05; done
    printf 'COM%s=%s\n' "$port" "$(head -n 1 "$work/device$port")" >>"$conf"
}

# One run of `what` on COM$1 at $baud, for its wall time.
one_run() {
    local port=$1
    if [ "$what" = commission ]; then
        rm -rf "$work/records" && mkdir "$work/records"
        wall_ms "$ctl" commission "COM$port" "$work/template.json" --baud "$baud" --records "$work/records" --samples 3
    else
        wall_ms "$ctl" read "COM$port" config --baud "$baud"
    fi
}

for baud in 9600 115200; do
    printf '[Ports]\n' >"$conf"
    start_sim 1 --baud "$baud"
    start_sim 2 --baud "$baud" --echo
    "$ctl" save COM1 -o "$work/template.json" --baud "$baud" >/dev/null
    : >"$work/log1"
    "$ctl" read COM1 config --baud "$baud" >/dev/null
    requests=$(grep -c '^rx' "$work/log1")
    echo_ms=$(awk -v n="$requests" -v b="$baud" 'BEGIN { printf "%.1f", n * 8 * 10 * 1000 / b }')
    for what in "read config" commission; do
        plain=() echoed=()
        for _ in $(seq "$runs"); do
            plain+=("$(one_run 1)") || true
            echoed+=("$(one_run 2)") || true
        done
        p=$(printf '%s\n' "${plain[@]}" | median_of)
        e=$(printf '%s\n' "${echoed[@]}" | median_of)
        echo "== $baud baud, $what: plain line $p ms, echoing line $e ms (medians of $runs);" \
             "ratio $(awk -v p="$p" -v e="$e" 'BEGIN { printf "%.3f", e / p }')"
    done
    echo "   (read config: $requests requests; their echoes are ${echo_ms} ms on the wire)"
    kill "${pids[@]}"
    wait 2>/dev/null || true
    pids=()
done
