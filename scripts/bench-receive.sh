#!/usr/bin/env bash
# Measures the tool's receive path against a babbling and a vanishing device on a
# pseudo-terminal: resident size around a 100 MB flood, time until a reply is logged after a
# 300,000-byte burst (beside that burst's own wire time at 9600 baud), and the CPU used after
# a hang-up behind a backlog. Builds only what it runs, in a release folder of its own.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target serial_receive_bench

# 10 bits a byte (8 N 1) at 9600 baud.
echo "wire time of the 300000-byte burst at 9600 baud: $((300000 * 10 * 1000 / 9600)) ms"
QT_QPA_PLATFORM=offscreen "$build/tests/serial/serial_receive_bench"
