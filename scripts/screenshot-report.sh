#!/usr/bin/env bash
# Usage: [BUILD_DIR=DIR] scripts/screenshot-report.sh [OUTPUT.png]
# Makes the picture of a report that the README shows: a folder of generated records (twenty
# modules: two failed, one stopped, one commissioned twice), the page vk35ctl report makes of
# it, and that page as headless Chromium draws it, without the network. OUTPUT defaults to
# report.png in the folder the script is run from.
set -euo pipefail
out="$(realpath -m "${1:-report.png}")"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target vk35ctl report_records >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/records" "$work/profile"
"$build/tests/ctl/files/report_records" "$work/records" 21 200
"$build/ctl/vk35ctl" report "$work/records"

net=-n
[ "$(id -u)" -eq 0 ] || net=-rn
unshare "$net" chromium --headless --no-sandbox --disable-gpu --disable-background-networking \
    --disable-component-update --disable-sync --no-first-run --user-data-dir="$work/profile" \
    --hide-scrollbars --window-size=1280,1600 --screenshot="$out" "file://$work/records/report.html" 2>/dev/null
echo "saved $out"
