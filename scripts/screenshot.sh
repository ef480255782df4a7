#!/usr/bin/env bash
# Usage: screenshot.sh OUTPUT.png
# Builds the tool, starts it against the simulated module on a virtual screen and saves
# what a person would see there.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 OUTPUT.png" >&2; exit 2; }
out="$(realpath -m "$1")"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"

# The tool runs on the virtual screen until the picture is taken.
shoot='"$0" & tool=$!; sleep "$1"; import -window root "$2"; kill $tool; wait $tool 2>/dev/null || true'
"$root/scripts/with-sim.sh" "$build" xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash -c "$shoot" "$build/app/vk35tool" "${SCREENSHOT_DELAY:-3}" "$out"
echo "saved $out"
