#!/usr/bin/env bash
# Usage: [BUILD_DIR=DIR] scripts/bench-report.sh
# Times vk35ctl report and takes its peak resident memory (GNU time's "Maximum resident set
# size") over generated folders of commissioning records:
#   - 10000 records of 10 samples a channel, the default run;
#   - 30 records of 240000 samples a channel, each near the 8 MiB a record may be.
# Each row also gives the folder's size and the page's. Nothing here is a pass or fail: the
# numbers are for the note.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

. "$root/scripts/bench-lib.sh" vk35ctl report_records
records="$build/tests/ctl/files/report_records"

row() {
    local count=$1 samples=$2 dir="$work/records-$1-$2"
    mkdir -p "$dir"
    "$records" "$dir" "$count" "$samples"
    /usr/bin/time -v "$ctl" report "$dir" -o "$work/report.html" 2>"$work/time.txt" >/dev/null
    local peak wall
    peak=$(awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$work/time.txt")
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$work/time.txt")
    printf '%6d records x %6d samples: folder %4d MiB, page %4d MiB, %s wall, peak RSS %s MiB\n' \
        "$count" "$samples" "$(du -sm --apparent-size "$dir" | cut -f1)" \
        "$(du -m --apparent-size "$work/report.html" | cut -f1)" "$wall" "$peak"
    rm -rf "$dir"
}

echo "vk35ctl report ($(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo "not a git tree"), $build)"
row 10000 10
row 30 240000
