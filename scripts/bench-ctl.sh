#!/usr/bin/env bash
# Usage: [BUILD_DIR=DIR] scripts/bench-ctl.sh
# Times vk35ctl against vk35-sim (paced at the line's own speed) on pseudo-terminals and
# prints each figure with the yardstick it is measured against:
#   - one register read at 9600 and at 115200, as a ratio to the wire time of request and
#     reply with their 3.5-character gaps (at least 1.75 ms each, as Modbus has it);
#   - save of a whole configuration, against the same reads paced by the window's timers;
#   - scan of 16 ports (3 openable, 1 module at 115200), against a scan of one silent port:
#     the ports are searched at the same time, so 16 should take about as long as one.
# The window's save is worked out from its timers; its port search is timed by
# scripts/bench-detect.sh. Nothing here is a pass or fail: the numbers are for the note.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench-ctl}"
runs=5

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target vk35ctl vk35-sim >/dev/null
ctl="$build/ctl/vk35ctl"
sim="$build/sim/vk35-sim"

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work"
mkdir -p "$work/vk35tool"
conf="$work/vk35tool/vk35tool.conf"

# Starts vk35-sim with these options; its device goes to $device. (Not in a subshell, so
# that the clean-up knows the process.)
start_sim() {
    local out="$work/sim-${#pids[@]}"
    "$sim" --quiet "$@" >"$out" &
    pids+=($!)
    for _ in $(seq 100); do grep -q . "$out" 2>/dev/null && break; sleep 0.05; done
    device=$(head -n 1 "$out")
}

# A pseudo-terminal that nobody answers on: a simulator stopped in its tracks, its
# terminal still open. Its device goes to $device.
start_silent_port() {
    start_sim
    kill -STOP "${pids[-1]}"
}

now_ms() { date +%s%3N; }

# The median of $runs timings (ms) of a command, its output thrown away. Exit status 3
# (no module answered) is a result for a search of silent ports, not a failure.
median_ms() {
    local times=()
    for _ in $(seq "$runs"); do
        local start end status=0
        start=$(now_ms)
        "$@" >/dev/null 2>&1 || status=$?
        [ "$status" -eq 0 ] || [ "$status" -eq 3 ] || { echo "failed: $*" >&2; exit 1; }
        end=$(now_ms)
        times+=($((end - start)))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

# Wire time in ms of one read (8-byte request, 7-byte reply) and its two gaps, 10 bits a byte.
wire_ms() {
    awk -v baud="$1" 'BEGIN { char = 10 / baud * 1000; gap = 3.5 * char; if (gap < 1.75) gap = 1.75;
                              printf "%.2f", 15 * char + 2 * gap }'
}

# save makes 46 one-register reads, read values one: the difference is 45 reads, with the
# program's start and the port's opening taken out.
readsInSave=46
echo "== One register read through vk35ctl =="
for baud in 9600 115200; do
    start_sim --baud "$baud"
    printf '[Ports]\nCOM1=%s\n' "$device" >"$conf"
    save=$(median_ms "$ctl" save COM1 --baud "$baud" -o "$work/saved.json")
    values=$(median_ms "$ctl" read COM1 values --baud "$baud")
    wire=$(wire_ms "$baud")
    awk -v b="$baud" -v s="$save" -v v="$values" -v w="$wire" -v n="$readsInSave" 'BEGIN {
        per = (s - v) / (n - 1)
        printf "%6d baud: %.2f ms a read, wire time %.2f ms, ratio %.2f\n", b, per, w, per / w }'
    if [ "$baud" = 9600 ]; then
        echo "== save of a whole configuration at 9600 =="
        # The window: the reply ends, OnComm comes after more than 100 ms of silence on a 50 ms
        # poll (about 150 ms), then the 300 ms response timer: about 0.45 s after each reply.
        awk -v s="$save" -v n="$readsInSave" -v w="$wire" 'BEGIN {
            window = n * (w + 150 + 300)
            printf "vk35ctl save: %d ms (start to end, %d reads)\n", s, n
            printf "the same reads on the window'"'"'s timers: about %d ms, %.0f times as long\n", window, window / s }'
    fi
done

echo "== scan of 16 ports: 3 openable, 1 module at 115200 =="
start_sim --baud 115200 --address 9
module=$device
start_silent_port
silent1=$device
start_silent_port
silent2=$device
{
    echo "[Ports]"
    echo "COM1=$silent1"
    echo "COM2=$silent2"
    echo "COM3=$module"
    for n in $(seq 4 16); do echo "COM$n=$work/no-device-$n"; done
} >"$conf"
scan=$(median_ms "$ctl" scan --ports 1-16)
one=$(median_ms "$ctl" scan --ports 1)
"$ctl" scan --ports 1-16 2>/dev/null | sed 's/^/  /'
echo "vk35ctl scan of the 16 ports: $scan ms; of the one silent COM1 alone: $one ms"
echo "(the window searches its ports one after another: scripts/bench-detect.sh times it)"
