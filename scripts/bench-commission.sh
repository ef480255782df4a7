#!/usr/bin/env bash
# Usage: [BUILD_DIR=DIR] scripts/bench-commission.sh
# Times vk35ctl commission against vk35-sim (paced at the line's own speed) on
# pseudo-terminals, from a module at its factory settings (9600 8 N 1, station 1) to a PASS
# record, and sets each time against the wire time of the transactions it made: every
# request and reply the simulator logged, at the rate it ran, each with its 3.5-character
# silence (at least 1.75 ms). The simulator's 3 ms turn-round before each reply is the
# module's, not the tool's, and so is the quiet kept after each reply so that a second answer
# would be heard (the turn-round and a character beside that reply's silence): a second ratio
# counts both in the yardstick.
#   - one module to a cabinet at 9600, and to one at 115200 (the restart moves it there);
#   - 10 modules in --batch at 9600, swapped on one bench cable, with the answers piped in;
#     the time the script takes to swap a module and answer is taken out;
#   - 20 modules the same way on a noisy line: each simulator flips a bit in 5 % of its
#     replies (--noise 0.05, a fixed --seed each), with the share that passed and the time a
#     module took against the clean line's. A module that fails there is counted, not fatal.
# Nothing here is a pass or fail: the numbers are for the note.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
samples=10
batch=10
noisy=20

. "$root/scripts/bench-lib.sh" vk35ctl vk35-sim

# Starts a logging vk35-sim at its factory settings; its device goes to $device, its log
# of requests and replies to $log.
start_sim() {
    local n=${#pids[@]}
    log="$work/sim-$n.log"
    "$sim" "$@" >"$work/sim-$n.out" 2>"$log" &
    pids+=($!)
    for _ in $(seq 100); do grep -q . "$work/sim-$n.out" 2>/dev/null && break; sleep 0.05; done
    device=$(head -n 1 "$work/sim-$n.out")
}

# The template: the factory configuration at the given rate, station 11.
make_template() {
    start_sim
    printf '[Ports]\nCOM1=%s\n' "$device" >"$conf"
    "$ctl" save COM1 -o "$work/factory.json" >/dev/null
    kill "${pids[-1]}"
    sed -e "s/\"baud\": 9600/\"baud\": $1/" -e 's/"station": 1,/"station": 11,/' "$work/factory.json" >"$work/template.json"
}

# Transactions and wire time (ms) in simulator logs that start at 9600 and move to $1 at
# the restart's echo; then the same with the module's turn-round and the quiet after each
# reply added.
wire_of_logs() {
    local to=$1
    shift
    cat "$@" | awk -v c1="$(char_ms 9600)" -v g1="$(gap_ms 9600)" -v c2="$(char_ms "$to")" -v g2="$(gap_ms "$to")" '
        function wire(bytes) { return bytes * char + gap }
        BEGIN { char = c1; gap = g1 }
        $1 == "rx" { n++; total += wire(NF - 1) }
        $1 == "tx" { replies++; total += wire(NF - 1); quiet += 3 + char
                     if ($3 == "06" && $4 == "00" && $5 == "25") { char = c2; gap = g2 } }
        END { printf "%d %d %.1f %.1f\n", n, replies, total, total + 3 * replies + quiet }'
}


report() {  # label, elapsed ms, transactions, replies, wire ms, wire with turn-round ms
    awk -v l="$1" -v t="$2" -v n="$3" -v r="$4" -v w="$5" -v wt="$6" 'BEGIN {
        printf "%-34s %6d ms, %4d transactions (%d answered), wire %7.1f ms: ratio %.2f (%.2f with the module'"'"'s turn-round)\n",
               l, t, n, r, w, t / w, t / wt }'
}

echo "== one module, factory settings to a PASS record, $samples samples =="
for baud in 9600 115200; do
    make_template "$baud"
    start_sim
    printf '[Ports]\nCOM1=%s\n' "$device" >"$conf"
    start=$(now_ms)
    "$ctl" commission COM1 "$work/template.json" --records "$work/records-$baud" --samples "$samples" \
        >"$work/result-$baud" 2>/dev/null || { echo "failed at $baud:"; cat "$work/result-$baud"; exit 1; }
    end=$(now_ms)
    grep -q '^PASS' "$work/result-$baud" || { echo "no PASS at $baud"; exit 1; }
    read -r n replies wire wireTurn < <(wire_of_logs "$baud" "$log")
    report "to a cabinet at $baud" $((end - start)) "$n" "$replies" "$wire" "$wireTurn"
done

# Runs $1 modules in --batch on one bench cable, each simulator started with the further
# arguments and its own fixed seed; sets $elapsed (ms, the script's swaps taken out), $passed
# and $waited, and leaves the results in $work/result-$label and the logs in $logs.
run_batch() {
    local count=$1 label=$2
    shift 2
    local first=${#pids[@]} i
    for i in $(seq "$count"); do start_sim "$@" --seed "$i"; done
    local devices=()
    for i in $(seq 0 $((count - 1))); do devices+=("$(head -n 1 "$work/sim-$((first + i)).out")"); done
    local cable="$work/cable-$label"
    ln -sf "${devices[0]}" "$cable"
    printf '[Ports]\nCOM1=%s\n' "$cable" >"$conf"
    mkfifo "$work/answers-$label"
    local start end ctlpid seen
    start=$(now_ms)
    "$ctl" commission COM1 "$work/template.json" --records "$work/records-$label" --samples "$samples" --batch \
        <"$work/answers-$label" >"$work/result-$label" 2>"$work/progress-$label" &
    ctlpid=$!
    exec 3>"$work/answers-$label"
    waited=0
    for i in $(seq 1 "$count"); do
        until [ "$(grep -o 'connect the next module' "$work/progress-$label" | wc -l)" -ge "$i" ]; do
            kill -0 "$ctlpid" 2>/dev/null || { echo "vk35ctl ended early:"; tail -5 "$work/progress-$label"; exit 1; }
            sleep 0.01
        done
        seen=$(now_ms)
        if [ "$i" -lt "$count" ]; then
            ln -sfn "${devices[$i]}" "$cable"
            echo >&3
        else
            echo q >&3
        fi
        waited=$((waited + $(now_ms) - seen))
    done
    exec 3>&-
    wait "$ctlpid" || true
    end=$(now_ms)
    elapsed=$((end - start - waited))
    passed=$(grep -c '^PASS' "$work/result-$label" || true)
    logs=()
    for i in $(seq 0 $((count - 1))); do logs+=("$work/sim-$((first + i)).log"); done
}

echo "== $batch modules in --batch, one bench cable, cabinet at 9600 =="
make_template 9600
run_batch "$batch" clean
[ "$passed" -eq "$batch" ] || { echo "only $passed of $batch passed"; cat "$work/result-clean"; exit 1; }
read -r n replies wire wireTurn < <(wire_of_logs 9600 "${logs[@]}")
report "$batch modules (stations 11-$((10 + batch)))" "$elapsed" "$n" "$replies" "$wire" "$wireTurn"
echo "(the script's swaps and answers, $waited ms, are taken out; noticing each prompt may add up to 10 ms)"
clean_per_module=$((elapsed / batch))

echo "== $noisy modules in --batch on a noisy line (5 % of replies with a flipped bit), cabinet at 9600 =="
run_batch "$noisy" noisy --noise 0.05
read -r n replies wire wireTurn < <(wire_of_logs 9600 "${logs[@]}")
report "$noisy modules, noisy line" "$elapsed" "$n" "$replies" "$wire" "$wireTurn"
awk -v p="$passed" -v c="$noisy" -v t="$elapsed" -v clean="$clean_per_module" 'BEGIN {
    printf "passed %d of %d (%.0f %%); %.0f ms a module against %d ms on the clean line (%.2f times)\n",
           p, c, 100 * p / c, t / c, clean, (t / c) / clean }'
echo "(a module that fails ends early, so the time a module is no yardstick of the retries)"
# Where the modules that did not pass failed: the step of each reason line, those that left no
# record (their configuration unread), and the searches that found no module.
{ sed -n -E 's/^  ([a-z]+): .*/step \1/p' "$work/result-noisy"
  sed -n -E 's/^vk35ctl: (read): .*/step \1, no record/p' "$work/progress-noisy"
  grep -o 'no module answers' "$work/progress-noisy" || true; } | sort | uniq -c | sort -rn
