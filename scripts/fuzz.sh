#!/usr/bin/env bash
# Random search over every fuzz target with libFuzzer, under AddressSanitizer and UndefinedBehaviorSanitizer.
#     scripts/fuzz.sh [seconds per target, default 60] [target ...]
# Builds with clang in its own folder (build-fuzz). Each target starts from its corpus and kept regression inputs
# (tests/fuzz/); inputs that reach new code are kept in build-fuzz/corpus/<target>, and an input that makes a
# target fail is left in build-fuzz/findings/<target>/. FUZZ_JOBS=n runs n targets side by side (default 1).
# Ends with the executions per target; fails when any target found something.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="$here/build-fuzz"
jobs="${FUZZ_JOBS:-1}"

if ! command -v clang++ >/dev/null 2>&1 || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
    echo "fuzz: clang and its libFuzzer are missing; scripts/setup.sh installs them" >&2
    exit 1
fi

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
    for source in "$here"/tests/fuzz/targets/*.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DBREVANO_SANITIZE=ON -DBREVANO_FUZZ=ON -DBREVANO_TESTS=ON >/dev/null
cmake --build "$build" --target fuzz_targets

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tests/fuzz/lsan-suppressions.txt}"
export XDG_CONFIG_HOME="$build/config"
mkdir -p "$XDG_CONFIG_HOME"

run_target() {
    local t="$1"
    local found="$build/findings/$t"
    mkdir -p "$build/corpus/$t" "$found"
    local seeds=("$here/tests/fuzz/corpus/$t")
    [ -d "$here/tests/fuzz/regressions/$t" ] && seeds+=("$here/tests/fuzz/regressions/$t")
    local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1
                   -artifact_prefix="$found/")
    [ -f "$here/tests/fuzz/dict/$t.dict" ] && options+=(-dict="$here/tests/fuzz/dict/$t.dict")
    # The first folder takes the new inputs; the kept ones are only read.
    if "$build/tests/fuzz/fuzz_$t" "${options[@]}" "$build/corpus/$t" "${seeds[@]}" >"$build/$t.log" 2>&1; then
        echo "$t: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$') executions, no finding"
    else
        echo "$t: FOUND A FAULT after $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$' || echo '?') executions; see $build/$t.log and $found/"
        return 1
    fi
}

status=0
pids=()
for t in "${targets[@]}"; do
    run_target "$t" &
    pids+=($!)
    if [ "${#pids[@]}" -ge "$jobs" ]; then
        wait "${pids[0]}" || status=1
        pids=("${pids[@]:1}")
    fi
done
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit "$status"
