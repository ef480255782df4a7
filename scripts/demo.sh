#!/usr/bin/env bash
# Installs what is needed, builds the tool and the simulator, and starts the tool as it
# starts for a user (splash, then the main window) with COM1 answering as a VK35 module
# (the simulator vk35-sim on a pseudo-terminal).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target vk35tool vk35-sim

exec "$root/scripts/with-sim.sh" "$build" "$build/app/vk35tool"
