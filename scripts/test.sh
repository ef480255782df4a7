#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test headless. Fails on any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-test}"

# Each step's time at its end, so a slow one shows in CI's log; the last ctest run tells its own.
step_started=$SECONDS
step_done() {
    echo "== $1: $((SECONDS - step_started)) s"
    step_started=$SECONDS
}

"$root/scripts/setup.sh"
step_done "set-up"

# A message that reaches vk35ctl without its Chinese fails the run: the sources' texts are
# gathered into a copy of each translation, and lrelease counts what is unfinished there.
qtbin="$(qtpaths6 --query QT_HOST_BINS)"
scratch=$(mktemp -d); trap 'rm -rf "$scratch"' EXIT
for ts in "$root"/ctl/translations/*.ts; do
    cp "$ts" "$scratch/"
    copy="$scratch/$(basename "$ts")"
    plural=(); [[ $ts == *_en.ts ]] && plural=(-pluralonly)
    "$qtbin/lupdate" -silent -tr-function-alias translate+=Tr -locations none -no-obsolete "${plural[@]}" \
        "$root/ctl" -ts "$copy"
    counts=$("$qtbin/lrelease" "$copy" -qm "$scratch/check.qm")
    unfinished=$(sed -nE 's/.*\(([0-9]+) finished and ([0-9]+) unfinished\).*/\2/p' <<<"$counts")
    if [ "${unfinished:-missing}" != 0 ]; then
        echo "FAIL: ${unfinished:-no count from lrelease for} untranslated texts in $(basename "$ts");" \
             "cmake --build $build --target update_translations, then translate them" >&2
        exit 1
    fi
done

step_done "translation check"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVK35_SANITIZE=ON
cmake --build "$build"
step_done "sanitizer build"

# Every reader of outside bytes through libFuzzer: its kept inputs, then a fixed number of new
# ones from a fixed seed, so the step never fails by chance.
"$root/scripts/fuzz.sh"
step_done "fuzzing"

export QT_QPA_PLATFORM=offscreen
# The suite's own language; the tests of Chinese set theirs.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES LANGUAGE
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# First the unit tests, on every core; then the window and end-to-end tests side by side with
# each other only, never beside a unit test that keeps a core busy. Those mostly wait on a line
# or a window's timers (a fifth of two cores' time when four run at once), so they run two to a
# core. A failure in the first run still lets the second run, and fails the whole.
tests=(ctest --test-dir "$build" --output-on-failure --timeout 300)
units_failed=0
"${tests[@]}" -j"$(nproc)" -L '^unit$' || units_failed=1
step_done "unit tests"
"${tests[@]}" -j"$((2 * $(nproc)))" -LE '^unit$' || exit 1
[ "$units_failed" -eq 0 ] || { echo "FAIL: unit tests failed, listed above the window and end-to-end run" >&2; exit 1; }
