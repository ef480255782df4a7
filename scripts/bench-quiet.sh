#!/usr/bin/env bash
# Usage: BEFORE=OTHER_VK35CTL [BUILD_DIR=DIR] [RUNS=N] scripts/bench-quiet.sh
# What it costs to trust a reply only once the line has stayed quiet after it: one whole
# read of a configuration (`read COM1 config`) by this build's vk35ctl against BEFORE (a
# vk35ctl built from another tree), at 9600 and 115200 baud, against vk35-sim on a
# pseudo-terminal. The two run in interleaved pairs; the requests are counted from the
# simulator's log, so the difference can be put per transaction. Nothing is built or
# installed here, and nothing is a pass or fail: the numbers are for the note.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-test}"
after="$build/ctl/vk35ctl"
sim="$build/sim/vk35-sim"
runs="${RUNS:-9}"
: "${BEFORE:?name the vk35ctl to compare with in BEFORE}"

work="$(mktemp -d)"
sim_pid=""
cleanup() {
    [ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null || true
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

# "min / median / max ms" of a list of numbers, one a line.
spread() { sort -n | awk '{ v[NR] = $1 } END { printf "%s / %s / %s ms", v[1], NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[NR] }'; }

# Runs this build's read and BEFORE's in turn, $runs pairs, and prints each one's spread.
paired() {
    local ours=() theirs=()
    for _ in $(seq "$runs"); do
        ours+=("$(wall_ms "$after" read COM1 config --baud "$1")")
        theirs+=("$(wall_ms "$BEFORE" read COM1 config --baud "$1")")
    done
    echo "this build: $(printf '%s\n' "${ours[@]}" | spread)"
    echo "BEFORE:     $(printf '%s\n' "${theirs[@]}" | spread)"
}
export XDG_CONFIG_HOME="$work"
mkdir -p "$work/vk35tool"

for baud in 9600 115200; do
    "$sim" --baud "$baud" >"$work/device" 2>"$work/log" &
    sim_pid=$!
    for _ in $(seq 100); do grep -q . "$work/device" 2>/dev/null && break; sleep 0.05; done
    printf '[Ports]\nCOM1=%s\n' "$(head -n 1 "$work/device")" >"$work/vk35tool/vk35tool.conf"
    : >"$work/log"
    "$after" read COM1 config --baud "$baud" >/dev/null
    requests=$(grep -c '^rx' "$work/log")
    echo "== $baud baud: read COM1 config, $requests requests =="
    paired "$baud"
    kill "$sim_pid"
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=""
done
