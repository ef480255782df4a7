#!/usr/bin/env bash
# Usage: [BUILD_DIR=DIR] [MEASURE_DIR=DIR] scripts/bench-ctl.sh
# Times vk35ctl against vk35-sim (paced at the line's own speed, 8 N 1) on pseudo-terminals
# and prints each figure as a ratio to the physical limit of what it does on the line.
# The yardsticks, characters at 10 bits each:
#   - a trusted transaction: its request, the frame gap after it (the module hears its end),
#     the module's turnaround, the reply, and the quiet kept after the reply so that a second
#     answer would be seen: the turnaround, a frame gap and that answer's first character;
#   - a search of a silent port: at each rate, the probe, the frame gap, the turnaround and one
#     character (what it takes to know that nothing answers);
#   - a search that finds a module: the one transaction that finds it;
#   - doctor: the transactions it makes; its listening for a quiet line is in its time, not
#     in the yardstick;
#   - commission: the transactions it makes, from the search to the last sample.
# The transactions, their characters, the module's turnaround and the silence the program
# keeps between a reply and its next request are read from `strace -ttt`, which slows the
# program a little; the times set against the limits are taken without it.
# MEASURE_DIR times the vk35ctl of another build folder (another tree's, for a before and
# after); the simulator and the figures of the line always come from this tree's BUILD_DIR.
# Nothing here is a pass or fail: the numbers are for the note.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=5

. "$root/scripts/bench-lib.sh" vk35ctl vk35-sim
measured="${MEASURE_DIR:-$build}"
ctl="$measured/ctl/vk35ctl"

# Which build is timed: its folder, its type and the commit of the tree it was built from.
describe_build() {
    local source type commit
    source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt")
    type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$1/CMakeCache.txt")
    commit="no commit: not the top of a git tree"
    if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$source" ]; then
        commit=$(git -C "$source" describe --always --dirty)
    fi
    echo "$1 (${type:-no build type}, from $source at $commit)"
}
echo "vk35ctl measured: $(describe_build "$measured")"
echo "vk35-sim: $(describe_build "$build")"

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

stop_sims() {
    for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    pids=()
}


# The median of $runs timings (ms) of a command, its output thrown away. An exit status up
# to 3 is a result, not a failure: no module answered (a search of silent ports), a line
# refused (numbers mapped to nothing on purpose), or doctor's findings on a loaded machine.
median_ms() {
    local times=()
    for _ in $(seq "$runs"); do
        local start end status=0
        start=$(now_ms)
        "$@" >/dev/null 2>&1 || status=$?
        [ "$status" -le 3 ] || { echo "failed: $*" >&2; exit 1; }
        end=$(now_ms)
        times+=($((end - start)))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

# Reads an `strace -f -ttt -s 0 -e trace=openat,read,write,close` log of one command whose
# serial device is $4 and prints, one "name value" a line: transactions, characters (requests
# and replies), turnaround (the median time from a request's end, its frame gap and the reply's
# first character to the reply's start, ms), limit (the sum of the transactions' limits, ms),
# pace (median ratio of the time from one request to the next to that transaction's limit),
# silence (the shortest time from a reply's last byte read to the next request, ms) and first
# (ms from the first traced call to the first request: the program's start and the port's
# opening). A transaction without a reply is limited by the listening that tells so.
analyse_trace() {
    awk -v char="$2" -v gap="$3" -v device="\"$4\"" '
        function result(line,   i) { for (i = NF; i > 0; --i) if ($i == "=") return $(i + 1); return -1 }
        function fd(call) { sub(/^[a-z]+\(/, "", call); sub(/,$/, "", call); return call + 0 }
        # Traced with -f, each line begins with the thread that made the call.
        $1 !~ /\./ { $1 = ""; $0 = $0 }
        NR == 1 { start = $1 }
        {
            call = $2; n = result($0)
            if (call ~ /^openat\(/) { if ($3 == device "," && n >= 0) port[n] = 1; next }
            if (!(fd(call) in port)) next
            if (call ~ /^close\(/) { delete port[fd(call)]; next }
            if (n <= 0) next
            if (call ~ /^write\(/) {
                if (count > 0 && replyEnd[count] != "") {
                    quiet = $1 - replyEnd[count]
                    if (shortest == "" || quiet < shortest) shortest = quiet
                }
                ++count; sent[count] = $1; request[count] = n; reply[count] = 0
            } else if (count > 0) {
                if (reply[count] == 0) replyStart[count] = $1
                reply[count] += n; replyEnd[count] = $1
            }
        }
        function median(values, k,   i, j, t) {
            for (i = 2; i <= k; ++i) for (j = i; j > 1 && values[j - 1] > values[j]; --j) {
                t = values[j]; values[j] = values[j - 1]; values[j - 1] = t }
            return k % 2 ? values[(k + 1) / 2] : (values[k / 2] + values[k / 2 + 1]) / 2
        }
        END {
            k = 0
            for (i = 1; i <= count; ++i) if (reply[i] > 0) {
                # The module hears the request end once it is on the wire and the line has been
                # quiet for the frame gap; its first character comes a character time after it
                # starts to answer.
                turn[++k] = (replyStart[i] - sent[i]) * 1000 - request[i] * char - gap - char
            }
            turnaround = k ? median(turn, k) : 0
            chars = 0; limit = 0; k = 0
            for (i = 1; i <= count; ++i) {
                chars += request[i] + reply[i]
                one[i] = (request[i] + 1) * char + gap + turnaround
                if (reply[i] > 0) one[i] += reply[i] * char + turnaround + gap
                limit += one[i]
                if (i < count) ratio[++k] = (sent[i + 1] - sent[i]) * 1000 / one[i]
            }
            printf "transactions %d\ncharacters %d\nturnaround %.2f\nlimit %.1f\n", count, chars, turnaround, limit
            printf "pace %.2f\nsilence %.3f\nfirst %.1f\n", k ? median(ratio, k) : 0, shortest * 1000, (sent[1] - start) * 1000
        }' "$1"
}

# Traces one run of vk35ctl on the device $device at $baud into $work/figures.
trace_figures() {
    command -v strace >/dev/null || { echo "strace is not installed: the transactions cannot be counted" >&2; exit 1; }
    local status=0
    strace -f -ttt -s 0 -e trace=openat,read,write,close -o "$work/trace" "$ctl" "$@" >/dev/null 2>&1 || status=$?
    [ "$status" -le 3 ] || { echo "failed under strace: $*" >&2; exit 1; }
    analyse_trace "$work/trace" "$(char_ms "$baud")" "$(gap_ms "$baud")" "$device" >"$work/figures"
}

figure() { sed -n "s/^$1 //p" "$work/figures"; }

# "N transactions, C characters, turnaround T ms; limit L ms; took M ms, ratio R" for a
# figure of $work/figures and a median time M.
against_limit() {
    awk -v what="$1" -v m="$2" -v n="$(figure transactions)" -v c="$(figure characters)" -v t="$(figure turnaround)" \
        -v l="$(figure limit)" 'BEGIN {
        printf "%s: %d transactions, %d characters, turnaround %.2f ms; limit %.1f ms; took %d ms, ratio %.2f\n",
               what, n, c, t, l, m, m / l }'
}

# CPU time (ms, user and system) of one run of a command, as the mean of $1 runs; no output.
cpu_ms() {
    local n=$1
    shift
    ( for ((i = 0; i < n; ++i)); do "$@" >/dev/null 2>&1 || true; done; times ) | tail -n 1 |
        awk -v n="$n" '{ total = 0
            for (f = 1; f <= 2; ++f) { split($f, t, /[ms]/); total += t[1] * 60000 + t[2] * 1000 }
            printf "%.2f", total / n }'
}

# Start-up: the CPU a program spends to print its help, against mbpoll's, in interleaved
# rounds; and what Qt Core alone costs, for a program that only makes a QCoreApplication.
bench_startup() {
    local rounds=7 per=20 ours=() theirs=()
    for _ in $(seq "$rounds"); do
        ours+=("$(cpu_ms "$per" "$ctl" --help)")
        theirs+=("$(cpu_ms "$per" mbpoll -h)")
    done
    local o t
    o=$(printf '%s\n' "${ours[@]}" | median_of)
    t=$(printf '%s\n' "${theirs[@]}" | median_of)
    echo "vk35ctl --help: $o ms CPU; mbpoll -h: $t ms; ratio $(awk -v o="$o" -v t="$t" 'BEGIN { printf "%.1f", o / t }') (median of $rounds interleaved rounds of $per runs)"
    echo "  shared libraries vk35ctl loads: $(ldd "$ctl" | grep -c '=>'); mbpoll: $(ldd "$(command -v mbpoll)" | grep -c '=>')"
    if c++ -O2 -fPIC -x c++ - -o "$work/bare-qt" $(pkg-config --cflags --libs Qt6Core) 2>/dev/null <<'EOF'
#include <QCoreApplication>
int main(int argc, char* argv[]) { QCoreApplication app(argc, argv); return 0; }
EOF
    then
        local bare
        bare=$(cpu_ms $((rounds * per)) "$work/bare-qt")
        echo "  a bare QCoreApplication: $bare ms CPU, ratio $(awk -v b="$bare" -v t="$t" 'BEGIN { printf "%.1f", b / t }') to mbpoll: what Qt Core costs before vk35ctl does anything"
    fi
}

# One-shot read of a module's eight values at 115200: vk35ctl against mbpoll -1 reading the
# same registers, interleaved; both start a process, open the port and make one transaction.
bench_one_shot_read() {
    local runs=15 ours=() theirs=() o t
    start_sim --baud 115200
    printf '[Ports]\nCOM1=%s\n' "$device" >"$conf"
    for _ in $(seq "$runs"); do
        ours+=("$(wall_ms "$ctl" read COM1 values --baud 115200)") || { echo "failed: vk35ctl read" >&2; exit 1; }
        theirs+=("$(wall_ms mbpoll -m rtu -a 1 -b 115200 -P none -s 1 -t 4 -0 -r 40 -c 8 -1 "$device")") ||
            { echo "failed: mbpoll -1" >&2; exit 1; }
    done
    o=$(printf '%s\n' "${ours[@]}" | median_of)
    t=$(printf '%s\n' "${theirs[@]}" | median_of)
    echo "vk35ctl read COM1 values: $o ms; mbpoll -1: $t ms; ratio $(awk -v o="$o" -v t="$t" 'BEGIN { printf "%.2f", o / t }') (median of $runs interleaved runs)"
    awk -v g="$(gap_ms 115200)" 'BEGIN {
        printf "  what vk35ctl waits for its checks: the drain on open %.2f ms and the quiet after the reply, the turnaround and %.2f ms\n", g, g }'
    stop_sims
}

echo
echo "== start-up =="
bench_startup

echo
echo "== one-shot read at 115200 =="
bench_one_shot_read

echo
echo "== save of a whole configuration =="
for baud in 9600 115200; do
    start_sim --baud "$baud"
    printf '[Ports]\nCOM1=%s\n' "$device" >"$conf"
    gap=$(gap_ms "$baud")
    trace_figures save COM1 --baud "$baud" -o "$work/saved.json"
    [ "$baud" -ne 9600 ] || turnaround=$(figure turnaround)
    save=$(median_ms "$ctl" save COM1 --baud "$baud" -o "$work/saved.json")
    awk -v b="$baud" -v s="$save" -v n="$(figure transactions)" -v c="$(figure characters)" -v t="$(figure turnaround)" \
        -v l="$(figure limit)" -v p="$(figure pace)" -v q="$(figure silence)" -v f="$(figure first)" -v g="$gap" \
        -v ch="$(char_ms "$baud")" 'BEGIN {
        printf "%6d baud: %d transactions, %d characters; the module turns round in %.2f ms (measured)\n", b, n, c, t
        printf "   limit of these transactions %.1f ms; save took %d ms start to end, ratio %.2f\n", l, s, s / l
        printf "   (under strace: %.1f ms from the start to the first request)\n", f
        printf "   each transaction, request to next request, against its own limit: ratio %.2f (median, under strace)\n", p
        printf "   shortest silence from a reply to the next request %.3f ms, %.2f times the turnaround, gap and character %.3f ms\n",
               q, q / (t + g + ch), t + g + ch }'
    stop_sims
done

echo
echo "== scan of one port (turnaround $turnaround ms, measured at 9600 above) =="
# The least a silent port takes: at each rate the probe of 8 characters, the frame gap, the
# module's turnaround and one character.
all_rates="300 600 1200 2400 4800 9600 19200 38400 43000 56000 57600 115200"
least_silent=$("$figures" $all_rates | awk -v t="$turnaround" '{ least += 9 * $2 + $3 + t } END { printf "%.1f", least }')
start_silent_port
printf '[Ports]\nCOM1=%s\n' "$device" >"$conf"
silent=$(median_ms "$ctl" scan --ports 1)
awk -v m="$silent" -v l="$least_silent" 'BEGIN {
    printf "a silent port, every rate: %d ms; the least listening %.0f ms, ratio %.2f\n", m, l, m / l }'
stop_sims
for baud in 9600 115200; do
    start_sim --baud "$baud"
    printf '[Ports]\nCOM1=%s\n' "$device" >"$conf"
    scan=$(median_ms "$ctl" scan --ports 1)
    trace_figures scan --ports 1
    # The one transaction that finds it: a read of 4 registers (8 characters out, 13 back).
    "$figures" "$baud" | awk -v b="$baud" -v s="$scan" -v t="$turnaround" -v n="$(figure transactions)" '{
        one = 22 * $2 + 2 * $3 + 2 * t
        printf "a module at %d: found in %d ms (%d transactions), one 4-register read %.1f ms, ratio %.2f\n", b, s, n, one, s / one }'
    stop_sims
done

echo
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
    # Mapped to nothing on purpose, so that no number reaches this machine's own ports: each is
    # refused (exit status 2) and costs the search nothing.
    for n in $(seq 4 16); do echo "COM$n=$work/no-device-$n"; done
} >"$conf"
scan=$(median_ms "$ctl" scan --ports 1-16)
one=$(median_ms "$ctl" scan --ports 1)
"$ctl" scan --ports 1-16 2>/dev/null | sed 's/^/  /' || true
awk -v s="$scan" -v o="$one" 'BEGIN {
    printf "the 16 ports: %d ms; the one silent COM1 alone: %d ms, ratio %.2f (searched at once: about 1)\n", s, o, s / o }'
echo "(the window searches its ports one after another: scripts/bench-detect.sh times it)"
stop_sims

echo
echo "== doctor --reads 50 on a healthy line =="
for baud in 9600 115200; do
    start_sim --baud "$baud"
    printf '[Ports]\nCOM1=%s\n' "$device" >"$conf"
    trace_figures doctor COM1 --baud "$baud" --reads 50
    doctor=$(median_ms "$ctl" doctor COM1 --baud "$baud" --reads 50)
    against_limit "$(printf '%6d baud' "$baud")" "$doctor"
    stop_sims
done
echo "(its time holds its listening for a quiet line before the reads, 100 ms at least)"

echo
echo "== commission of one module at 9600, factory settings to station 11, 10 samples =="
start_sim
printf '[Ports]\nCOM1=%s\n' "$device" >"$conf"
"$ctl" save COM1 -o "$work/factory.json" >/dev/null
sed 's/"station": 1,/"station": 11,/' "$work/factory.json" >"$work/template.json"
stop_sims
times=()
for run in $(seq "$runs"); do
    start_sim
    printf '[Ports]\nCOM1=%s\n' "$device" >"$conf"
    start=$(now_ms)
    "$ctl" commission COM1 "$work/template.json" --records "$work/records-$run" --samples 10 >"$work/result" 2>&1 ||
        { echo "commission failed:"; cat "$work/result"; exit 1; }
    times+=($(($(now_ms) - start)))
    stop_sims
done
commission=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
start_sim
printf '[Ports]\nCOM1=%s\n' "$device" >"$conf"
baud=9600
trace_figures commission COM1 "$work/template.json" --records "$work/records-trace" --samples 10
against_limit "  9600 baud" "$commission"
stop_sims
