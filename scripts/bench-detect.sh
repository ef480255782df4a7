#!/usr/bin/env bash
# Times the auto-search in the real window, headless: a full search with nothing to find on
# one openable port, and the search for a module (vk35-sim, paced) at 115200 on COM16. Each
# time is a ratio to the schedule of the search's own waits, to the original schedule and
# to the least the line allows: each probe on the wire, and where a reply could come, the
# 3.5-character silence and the reply's time on the wire (a silent port sends none).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"

"$root/scripts/setup.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target detect_bench vk35-sim

commit=$(git -C "$root" describe --always --dirty 2>/dev/null || echo "not a git tree")
echo "measured: $build/tests/detect/detect_bench (RelWithDebInfo, from $root at $commit)"

QT_QPA_PLATFORM=offscreen "$build/tests/detect/detect_bench"
