#!/bin/sh
# Stands before a unit test program in each of its test entries (ctest's emulator for the program): a test that
# passed (or was skipped) in the program's batch run, newer than the program, is reported as such; any other run
# (a failure, a test the batch did not run, a listing of the tests) starts the program as before.
#   batch-client.sh <program> --gtest_filter=<test> [arguments...]
# It starts one process at most (grep) before the verdict: it runs once per test.
program=$1
case "$2" in
--gtest_filter=*) name=${2#--gtest_filter=} ;;
*) exec "$@" ;;
esac
fresh=
for results in "${program%/*}/test-batches/${program##*/}".*.results; do
    [ -f "$results" ] && [ "$results" -nt "$program" ] && fresh="$fresh $results"
done
if [ -n "$fresh" ]; then
    # shellcheck disable=SC2086 # the list of files is split on purpose
    case "$(grep -h -x -F -e "$name PASSED" -e "$name SKIPPED" $fresh)" in
    *PASSED*)
        echo "[       OK ] $name (in the program's batch run)"
        exit 0
        ;;
    *SKIPPED*)
        echo "[  SKIPPED ] $name (in the program's batch run)"
        exit 0
        ;;
    esac
fi
exec "$@"
