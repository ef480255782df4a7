#!/usr/bin/env bash
# Usage: [BUILD_DIR=DIR] [RUNS=5] scripts/bench-tcp.sh
# Times vk35ctl through vk35-sim behind a device server on loopback, both transports
# (rtuovertcp:// and tcp://), the server's serial side at 9600 and at 115200:
#   - `read all` and `save`, each the median of RUNS, as a ratio to its limit: every
#     transaction's wire time (request, the 3.5-character silence and reply) plus the
#     server's latency as doctor measures it (its median reply time less the wire time);
#   - the same reads with mbpoll -m tcp against the gateway, one mbpoll a request, the rounds
#     interleaved with vk35ctl's so that both see the same machine;
#   - `scan` of 16 servers against a scan of one.
# Nothing here is a pass or fail: the numbers are for the note. The start of each program and
# its connection are in its time, as a user sees it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${RUNS:-5}"

. "$root/scripts/bench-lib.sh" vk35ctl vk35-sim

# Starts vk35-sim behind a server with these options, its log in $work/log-N; sets $url.
start_server() {
    local n=${#pids[@]}
    "$sim" --tcp 0 --input CH1=0.5 "$@" >"$work/url-$n" 2>"$work/log-$n" &
    pids+=($!)
    for _ in $(seq 100); do grep -q . "$work/url-$n" 2>/dev/null && break; sleep 0.05; done
    url=$(head -n 1 "$work/url-$n")
    log="$work/log-$n"
}

stop_servers() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    pids=()
}

# Milliseconds one run of a command takes; its output thrown away.
time_ms() {
    local start end
    start=$(now_ms)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    end=$(now_ms)
    echo $((end - start))
}

median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }

# The server's latency at this rate: doctor's median reply time less the wire time, in ms.
latency_ms() {
    "$ctl" doctor "$1" --baud "$2" --reads 20 --json 2>/dev/null | jq -r '.health.server_latency_ms'
}

# The requests the simulator logged since line $2 of its log $1, one "rx" line each: their
# count and the limit of their transactions at this rate (ms) beside each its reply.
limit_ms() {
    awk -v from="$2" -v char="$3" -v gap="$4" -v latency="$5" '
        function bytes(   i, k) { for (i = 2; i <= NF; ++i) if ($i ~ /^[0-9A-F][0-9A-F]$/) ++k; return k }
        NR <= from { next }
        $1 == "rx" { request = bytes() }
        $1 == "tx" { n += 1; limit += (request + bytes()) * char + gap + latency }
        END { printf "%d %.1f\n", n, limit }' "$1"
}

# mbpoll commands for the reads the simulator logged since line $2 of its log $1.
mbpoll_reads() {
    awk -v from="$2" '
        function hex(text,   i, v) { v = 0; for (i = 1; i <= length(text); ++i) v = v * 16 + index("0123456789ABCDEF", substr(text, i, 1)) - 1; return v }
        NR <= from || $1 != "rx" { next }
        { fn = hex($3); start = hex($4 $5); count = hex($6 $7)
          if (fn == 3 || fn == 4) printf "%d %d %d\n", (fn == 3 ? 4 : 3), start, count }' "$1"
}

echo "== read all and save, the median of $runs, as a ratio to wire time plus server latency =="
printf '%-11s %6s %-8s %5s %9s %9s %10s %7s\n' transport baud command reqs "limit ms" "run ms" "latency ms" ratio
declare -A mbpoll_rows
for baud in 9600 115200; do
    char=$(char_ms "$baud")
    gap=$(gap_ms "$baud")
    for transport in rtuovertcp tcp; do
        extra=()
        [ "$transport" = tcp ] && extra=(--mbap)
        start_server --baud "$baud" "${extra[@]}"
        latency=$(latency_ms "$url" "$baud")
        for command in "read all" "save"; do
            args=(read "$url" all --baud "$baud")
            [ "$command" = save ] && args=(save "$url" --baud "$baud" -o "$work/saved.json")
            before=$(wc -l <"$log")
            time_ms "$ctl" "${args[@]}" >/dev/null
            head -n "$(wc -l <"$log")" "$log" >"$work/first-run"
            read -r reqs limit < <(limit_ms "$work/first-run" "$before" "$char" "$gap" "$latency")
            [ "$transport" = tcp ] && [ "$command" = "read all" ] && mbpoll_rows[$baud]="$(mbpoll_reads "$work/first-run" "$before")"
            times=()
            for _ in $(seq "$runs"); do times+=("$(time_ms "$ctl" "${args[@]}")"); done
            run=$(printf '%s\n' "${times[@]}" | median)
            awk -v t="$transport" -v b="$baud" -v c="$command" -v n="$reqs" -v l="$limit" -v r="$run" -v s="$latency" \
                'BEGIN { printf "%-11s %6d %-8s %5d %9.1f %9d %10.2f %7.2f\n", t, b, c, n, l, r, s, r / l }'
        done
        if [ "$transport" = tcp ] && command -v mbpoll >/dev/null; then
            port=${url##*:}
            echo "   the same reads, vk35ctl read all and mbpoll -m tcp (one mbpoll a request), interleaved:"
            ctl_times=()
            mbpoll_times=()
            for _ in $(seq "$runs"); do
                ctl_times+=("$(time_ms "$ctl" read "$url" all --baud "$baud")")
                start=$(now_ms)
                while read -r type first count; do
                    mbpoll -m tcp -p "$port" -a 1 -0 -1 -o 3 -t "$type" -r "$first" -c "$count" 127.0.0.1 >/dev/null
                done <<<"${mbpoll_rows[$baud]}"
                mbpoll_times+=($(($(now_ms) - start)))
            done
            printf '   vk35ctl %d ms, mbpoll %d ms (%d requests), medians\n' \
                "$(printf '%s\n' "${ctl_times[@]}" | median)" "$(printf '%s\n' "${mbpoll_times[@]}" | median)" \
                "$(grep -c . <<<"${mbpoll_rows[$baud]}")"
        fi
        stop_servers
    done
done
command -v mbpoll >/dev/null || echo "(mbpoll is not installed: its rows are left out)"

echo
echo "== scan of 16 servers against one, at 9600 (rtuovertcp://, station 0) =="
printf '[Ports]\n' >"$conf"
for n in $(seq 16); do
    start_server --quiet --address "$n"
    printf 'COM%d=%s\n' "$n" "$url" >>"$conf"
done
one=$(time_ms "$ctl" scan --ports 1-1 --rates 9600)
all=$(time_ms "$ctl" scan --ports 1-16 --rates 9600)
printf 'one server %d ms, 16 servers %d ms, ratio %.2f\n' "$one" "$all" "$(awk -v a="$all" -v o="$one" 'BEGIN { print a / o }')"
stop_servers
