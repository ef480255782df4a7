#!/usr/bin/env bash
# Times the window's start-up, headless, with the machine's own serial ports masked (each
# bound over by /dev/null, so the port listing opens none of them): the moments the program
# passes, in ms from the exec, as the median of RUNS runs (default 10). The splash asks for
# the main window 1.5 s after it shows; the figure to watch is how late the main window is
# painted past that, and how long the program takes to paint the splash at all.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
runs="${RUNS:-10}"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target startup_bench >/dev/null
commit=$(git -C "$root" describe --always --dirty 2>/dev/null || echo "not a git tree")
echo "measured: $build/tests/app/startup_bench (Release, from $root at $commit), $runs runs"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The clock is read once the ports are masked, just before the exec: the masking is the
# bench's, not the program's.
for _ in $(seq "$runs"); do
    unshare --mount sh -c \
        'for d in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM*; do [ -e "$d" ] && mount --bind /dev/null "$d"; done
         VK35_BENCH_T0_NS=$(date +%s%N) exec "$0"' \
        "$build/tests/app/startup_bench"
done >"$work/moments"

awk '
    { values[$1] = values[$1] " " $2; if (!($1 in seen)) { order[++n] = $1; seen[$1] = 1 } }
    function median(list,   count, items, i, j, t) {
        count = split(list, items, " ")
        for (i = 1; i <= count; i++) for (j = i + 1; j <= count; j++) if (items[j] < items[i]) { t = items[i]; items[i] = items[j]; items[j] = t }
        return count % 2 ? items[(count + 1) / 2] : (items[count / 2] + items[count / 2 + 1]) / 2
    }
    END {
        for (i = 1; i <= n; i++) { m[order[i]] = median(values[order[i]]); printf "%-16s %8.1f ms\n", order[i], m[order[i]] }
        printf "before the splash is painted:           %8.1f ms (of it before main(): %.1f ms)\n", m["splash_painted"], m["main"]
        printf "main window built behind the splash:    %8.1f ms (the longest step %.1f ms: a step over 100 ms holds the splash back)\n", m["window_built"] - m["window_build"], m["longest_step"]
        printf "main window loaded and shown when due:  %8.1f ms\n", m["window_shown"] - m["window_asked"]
        printf "main window painted after the splash:   %8.1f ms (1500 is the splash'"'"'s own wait; the aim is under 1600)\n", m["window_painted"] - m["splash_painted"]
    }' "$work/moments"
