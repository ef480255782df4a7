#!/usr/bin/env bash
# Installs what is needed, builds, and starts the tool with COM1 answering as a VK35
# module (the simulator vk35-sim on a pseudo-terminal).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"

exec "$root/scripts/with-sim.sh" "$build" "$build/app/vk35tool"
