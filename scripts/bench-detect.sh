#!/usr/bin/env bash
# Times the auto-search in the real window, headless: a full search with nothing to find on
# one openable port, and the search for a module (vk35-sim, paced) at 115200 on COM16. Each
# time is set beside the schedule of the search's own waits, the original schedule and the
# time the probes and replies spend on the wire.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"

"$root/scripts/setup.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target detect_bench vk35-sim

QT_QPA_PLATFORM=offscreen "$build/tests/detect/detect_bench"
