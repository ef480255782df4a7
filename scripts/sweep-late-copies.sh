#!/usr/bin/env bash
# Usage: [BUILD_DIR=DIR] [STEP_MS=N] [LAST_MS=N] scripts/sweep-late-copies.sh
# A late copy of every reply, at every delay from 0 to LAST_MS (default 200) in steps of
# STEP_MS (default 10): vk35-sim on a pseudo-terminal, a relay in front of it that repeats
# each of its replies that long after it, and `vk35ctl read COM1 config` through the relay,
# one register a request so that every reply has the size of every other. Each run must end
# with exit status 0 and the module's true configuration (read directly, COM2), or with an
# honest failure (exit status 3); a run that shows anything else is counted WRONG and the
# script exits 1. Nothing is built but the two programs and the relay.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-test}"
step="${STEP_MS:-10}"
last="${LAST_MS:-200}"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target vk35ctl vk35-sim line_relay >/dev/null
ctl="$build/ctl/vk35ctl"

work="$(mktemp -d)"
pids=()
cleanup() {
    [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work"
mkdir -p "$work/vk35tool"

# Starts a program that prints a device path first, into `device` once it has.
start() {
    local out=$1
    shift
    "$@" >"$out" 2>/dev/null &
    pids+=($!)
    for _ in $(seq 100); do grep -q . "$out" 2>/dev/null && break; sleep 0.05; done
    device=$(head -n 1 "$out")
}

start "$work/module" "$build/sim/vk35-sim" --no-blocks 02
module=$device
printf '[Ports]\nCOM2=%s\n' "$module" >"$work/vk35tool/vk35tool.conf"
"$ctl" read COM2 config --json >"$work/true.json"
wrong=0 taken=0 failed=0
for ((delay = 0; delay <= last; delay += step)); do
    start "$work/relay" "$build/tests/support/line_relay" "$module" "$delay"
    relay=$device
    printf '[Ports]\nCOM1=%s\nCOM2=%s\n' "$relay" "$module" >"$work/vk35tool/vk35tool.conf"
    status=0
    "$ctl" read COM1 config --json >"$work/read.json" 2>"$work/err" || status=$?
    kill "${pids[-1]}"
    wait "${pids[-1]}" 2>/dev/null || true
    unset 'pids[-1]'
    if [ "$status" -eq 0 ] && cmp -s "$work/read.json" "$work/true.json"; then
        verdict="the module's values"; taken=$((taken + 1))
    elif [ "$status" -eq 3 ]; then
        verdict="failed: $(tail -n 1 "$work/err" | cut -c1-100)"; failed=$((failed + 1))
    else
        verdict="WRONG (exit status $status)"; wrong=$((wrong + 1))
    fi
    printf '%4d ms: %s\n' "$delay" "$verdict"
done
echo "== $((taken + failed + wrong)) delays: $taken read the module's values, $failed failed honestly, $wrong wrong"
[ "$wrong" -eq 0 ]
