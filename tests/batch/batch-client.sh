#!/bin/sh
# Stands before a unit test program in each of its test entries (ctest's emulator for the program): a test that
# passed (or was skipped) in the program's batch run, newer than the program, is reported as such; any other run
# (a failure, a test the batch did not run, a listing of the tests) starts the program as before.
#   batch-client.sh <program> --gtest_filter=<test> [arguments...]
program=$1
case "$2" in
--gtest_filter=*) name=${2#--gtest_filter=} ;;
*) exec "$@" ;;
esac
for results in "$(dirname "$program")/test-batches/$(basename "$program")".*.results; do
    [ -f "$results" ] && [ "$results" -nt "$program" ] || continue
    if grep -qxF "$name PASSED" "$results"; then
        echo "[       OK ] $name (in the program's batch run)"
        exit 0
    fi
    if grep -qxF "$name SKIPPED" "$results"; then
        echo "[  SKIPPED ] $name (in the program's batch run)"
        exit 0
    fi
done
exec "$@"
