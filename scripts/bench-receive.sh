#!/usr/bin/env bash
# Measures the tool's receive path against a babbling and a vanishing device on a
# pseudo-terminal: resident size around a 100 MB flood, the time from the first reply sent
# after a 300,000-byte burst to its logging (a ratio to that reply's own time on the wire at
# 9600 baud and its 3.5-character silence), and the CPU used after a hang-up behind a
# backlog. Builds only what it runs, in a release folder of its own.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target serial_receive_bench

commit=$(git -C "$root" describe --always --dirty 2>/dev/null || echo "not a git tree")
echo "measured: $build/tests/serial/serial_receive_bench (Release, from $root at $commit)"
QT_QPA_PLATFORM=offscreen "$build/tests/serial/serial_receive_bench"
