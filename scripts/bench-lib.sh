# Sourced by the vk35ctl benchmark scripts after they set `root`: installs what is needed,
# builds the release programs asked for in the one benchmark folder, and gives a work folder
# of its own, with the tool's settings file in it, that goes with every simulator started
# when the script ends. Also the line's figures from the line library the programs use.
# Usage: . "$root/scripts/bench-lib.sh" TARGET...

build="${BUILD_DIR:-$root/build-bench}"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target line_figures "$@" >/dev/null
ctl="$build/ctl/vk35ctl"
sim="$build/sim/vk35-sim"
figures="$build/tests/ctl/line/line_figures"

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work"
mkdir -p "$work/vk35tool"
conf="$work/vk35tool/vk35tool.conf"

# A character's time and the 3.5-character silence (never under 1.75 ms) at 8 N 1, in ms.
char_ms() { "$figures" "$1" | awk '{ print $2 }'; }
gap_ms() { "$figures" "$1" | awk '{ print $3 }'; }

now_ms() { date +%s%3N; }

# Wall time (ms) of one run of a command; its own exit status.
wall_ms() {
    local start=$EPOCHREALTIME status=0
    "$@" >/dev/null 2>&1 || status=$?
    awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.2f", (e - s) * 1000 }'
    return "$status"
}

# The median of numbers, one a line.
median_of() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
