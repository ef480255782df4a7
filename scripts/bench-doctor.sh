#!/usr/bin/env bash
# Usage: [BUILD_DIR=DIR] [LISTEN_SECONDS=60] scripts/bench-doctor.sh
# Times vk35ctl doctor and follows vk35ctl listen against vk35-sim (paced at the line's own
# speed) on pseudo-terminals:
#   - doctor with 50 reads at 9600 on a healthy line and on each fault the simulator plays,
#     as a ratio to the wire time of the health series' reads (request, reply and the
#     3.5-character silence): what the findings cost beyond the reads themselves;
#   - listen following a bus polled at full speed at 115200 for LISTEN_SECONDS, its CPU share
#     and resident memory every tenth of the time: both should stay low and flat.
# Nothing here is a pass or fail: the numbers are for the note.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
listen_seconds="${LISTEN_SECONDS:-60}"

. "$root/scripts/bench-lib.sh" vk35ctl vk35-sim

# Starts vk35-sim with these options and names its device COM1.
start_sim() {
    local out="$work/sim-${#pids[@]}"
    "$sim" --quiet "$@" >"$out" &
    pids+=($!)
    for _ in $(seq 100); do grep -q . "$out" 2>/dev/null && break; sleep 0.05; done
    printf '[Ports]\nCOM1=%s\n' "$(head -n 1 "$out")" >"$work/vk35tool/vk35tool.conf"
}

stop_sim() {
    kill "${pids[-1]}"
    wait "${pids[-1]}" 2>/dev/null || true
    unset 'pids[-1]'
}

echo "== vk35ctl doctor COM1 --reads 50 at 9600 =="
printf '%-10s %-24s %9s %9s %7s  %s\n' case "simulator options" "run ms" "wire ms" ratio findings
while IFS='|' read -r name options; do
    # shellcheck disable=SC2086
    start_sim $options
    start=$(now_ms)
    status=0
    "$ctl" doctor COM1 --reads 50 --json >"$work/report.json" 2>/dev/null || status=$?
    end=$(now_ms)
    stop_sim
    [ "$status" -le 3 ] || { echo "doctor failed on $name" >&2; exit 1; }
    IFS=$'\t' read -r wire ratio ids < <(jq -r --argjson ms $((end - start)) '
        (.health.reads * .health.wire_ms) as $wire
        | [($wire * 10 | round / 10), ($ms / $wire * 10 | round / 10), ([.findings[].id] | join(","))] | @tsv' \
        "$work/report.json")
    printf '%-10s %-24s %9s %9s %7s  %s\n' "$name" "${options:--}" $((end - start)) "$wire" "$ratio" "${ids:--}"
done <<'CASES'
healthy|
echo|--echo
noise|--noise 0.2
slow|--latency 100
clash|--clash
rate|--baud 19200
station|--address 7
power-up|--boot 1500
channels|--input CH3=open
CASES

echo
echo "== vk35ctl listen on a bus polled at full speed at 115200, ${listen_seconds} s =="
start_sim --bus --baud 115200
"$ctl" listen COM1 --baud 115200 >"$work/bus.log" 2>&1 &
listener=$!
pids+=("$listener")
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$listener/stat"; }
step=$((listen_seconds / 10 > 0 ? listen_seconds / 10 : 1))
printf '%6s %8s %10s %8s\n' "s" "cpu %" "rss KiB" lines
last=$(cpu_ticks)
for elapsed in $(seq "$step" "$step" "$listen_seconds"); do
    sleep "$step"
    now=$(cpu_ticks)
    rss=$(awk '/VmRSS/ { print $2 }' "/proc/$listener/status")
    awk -v s="$elapsed" -v d=$((now - last)) -v t="$ticks" -v w="$step" -v r="$rss" -v n="$(wc -l <"$work/bus.log")" \
        'BEGIN { printf "%6d %8.1f %10d %8d\n", s, 100 * d / t / w, r, n }'
    last=$now
done
