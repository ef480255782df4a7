#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (only the readers they reach, not the whole
# tree) and runs each: first over its kept inputs in tests/fuzz/corpus/NAME, then over new ones.
#   scripts/fuzz.sh               a fixed number of new inputs per target, from a fixed seed, so
#                                 a run never fails by chance (what CI runs)
#   scripts/fuzz.sh --minutes M   M minutes per target, from a new seed each time
# New inputs that reach new code are left in BUILD/new-corpus/NAME, to be merged into the corpus
# by hand; an input that breaks a target is kept as BUILD/findings/NAME-crash-*, and the run
# fails naming it: copy it into tests/fuzz/corpus/NAME/regression-WHAT so that ctest replays it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
runs=50000
seconds=""
case "${1:-}" in
    --minutes) seconds=$(( ${2:?--minutes takes a number} * 60 )) ;;
    "") ;;
    *) echo "usage: scripts/fuzz.sh [--minutes M]" >&2; exit 2 ;;
esac

CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVK35_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_targets

mkdir -p "$build/findings"
failed=0
for program in "$build"/tests/fuzz/fuzz_*; do
    name=${program##*/fuzz_}
    fresh="$build/new-corpus/$name"
    rm -rf "$fresh" && mkdir -p "$fresh"
    budget=(-runs="$runs" -seed=1)
    [ -n "$seconds" ] && budget=(-max_total_time="$seconds")
    # The first folder takes what the run finds; the kept inputs are only read.
    if ! "$program" "${budget[@]}" -artifact_prefix="$build/findings/$name-" -print_final_stats=1 \
            "$fresh" "$root/tests/fuzz/corpus/$name" >"$build/findings/$name.log" 2>&1; then
        echo "FAIL: fuzz_$name broke; its log: $build/findings/$name.log" >&2
        ls "$build/findings/$name-"* 2>/dev/null >&2 || true
        failed=1
    fi
    executed=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$build/findings/$name.log")
    echo "fuzz_$name: ${executed:-?} inputs run, $(ls "$fresh" | wc -l) new ones reaching new code"
done
exit "$failed"
