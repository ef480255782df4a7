#!/usr/bin/env bash
# Usage: screenshot.sh [--splash] OUTPUT.png
# Builds the tool, starts it against the simulated module on a virtual screen, with the
# machine's own serial ports masked, and saves what a person would see there: the main window once the splash has gone, or with
# --splash the splash window while it is up.
set -euo pipefail
splash=0
if [ "${1:-}" = "--splash" ]; then
    splash=1
    shift
fi
[ $# -eq 1 ] || { echo "usage: $0 [--splash] OUTPUT.png" >&2; exit 2; }
out="$(realpath -m "$1")"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target vk35tool vk35-sim

# On the virtual screen: start the tool, wait until the splash (801 x 712 pixels) is up, or
# for the main window until the splash has come and gone, let it paint, take the picture.
shoot='
splash_up() { xwininfo -root -tree | grep -q " 801x712+"; }
"$0" & tool=$!
for _ in $(seq 300); do splash_up && break; sleep 0.05; done
if [ "$1" -eq 0 ]; then
    for _ in $(seq 300); do splash_up || break; sleep 0.05; done
fi
sleep "$2"
import -window root "$3"
kill $tool
wait $tool 2>/dev/null || true'
# The tool lists and opens the system's serial ports at its start: it runs where they are masked,
# with COM1 mapped to the simulator as the tests map theirs.
"$root/scripts/mask-ports.sh" "$root/scripts/with-sim.sh" "$build" xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash -c "$shoot" "$build/app/vk35tool" "$splash" "${SCREENSHOT_DELAY:-0.5}" "$out"
echo "saved $out"
