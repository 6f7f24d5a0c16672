#!/usr/bin/env bash
# Sets up the machine, builds every test under AddressSanitizer and UndefinedBehaviorSanitizer, runs them all.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build-tests" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBREVANO_SANITIZE=ON -DBREVANO_TESTS=ON \
    >/dev/null
cmake --build "$here/build-tests"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# A scenario test keeps about one core busy with its program and X server: half the cores run scenarios at most.
cores="$(nproc)"
displays=$((cores / 2 > 0 ? cores / 2 : 1))
printf '{ "version": { "major": 1, "minor": 0 }, "local": [ { "displays": [ { "id": "0", "slots": %d } ] } ] }\n' \
    "$displays" > "$here/build-tests/test-resources.json"
ctest --test-dir "$here/build-tests" --output-on-failure -j "$cores" \
    --resource-spec-file "$here/build-tests/test-resources.json"
