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
"$here/scripts/test-resources.sh" "$here/build-tests/test-resources.json"
cores="$(nproc)"
status=0
ctest --test-dir "$here/build-tests" --output-on-failure -j "$cores" \
    --resource-spec-file "$here/build-tests/test-resources.json" || status=$?
# A failed test's output stands among thousands of lines; a log read from its end (as CI shows it) gets each
# failed test's report of its failure again after the summary.
if [ "$status" -ne 0 ]; then
    "$here/scripts/failed-output.sh" "$here/build-tests/Testing/Temporary" || true
fi
exit "$status"
