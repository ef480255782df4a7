#!/usr/bin/env bash
# Usage: with-sim.sh BUILD_DIR COMMAND [ARG...]
# Runs COMMAND with COM1 answering as a VK35 module: the simulator vk35-sim (station 1,
# 9600 baud, 8 N 1) on a pseudo-terminal. The port map and the tool's first choice of
# port and rate live in a settings folder of their own (XDG_CONFIG_HOME for COMMAND),
# so the user's own settings stay untouched. The simulator stops when COMMAND ends.
set -euo pipefail
build="$1"
shift

demo="$(mktemp -d)"
sim_pid=""
stop_sim() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$demo"
}
trap stop_sim EXIT
trap 'exit 130' INT TERM

# The simulator's first line is its device; its log of requests and replies stays on this terminal.
"$build/sim/vk35-sim" --baud 9600 --address 1 --link "$demo/vk35-com1" >"$demo/sim-device" &
sim_pid=$!
for _ in $(seq 100); do
    grep -q . "$demo/sim-device" 2>/dev/null && break
    kill -0 "$sim_pid" 2>/dev/null || { echo "vk35-sim did not start" >&2; exit 1; }
    sleep 0.1
done
grep -q . "$demo/sim-device" || { echo "vk35-sim printed no device" >&2; exit 1; }
echo "COM1 is the simulated module on $(head -n 1 "$demo/sim-device") (linked at $demo/vk35-com1)"

# Position 5 of the rate list is 9600, the simulator's rate.
mkdir -p "$demo/vk35tool"
printf '[Config]\nComPort=0\nBaudrate=5\n\n[Ports]\nCOM1=%s\n' "$demo/vk35-com1" >"$demo/vk35tool/vk35tool.conf"

XDG_CONFIG_HOME="$demo" "$@"
