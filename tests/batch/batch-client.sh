#!/bin/sh
# Stands before a unit test program in each of its test entries (ctest's emulator for the program): a test that
# passed (or was skipped) in the program's batch run, newer than the program, is reported as such; any other run
# (a failure, a test the batch did not run, a listing of the tests) starts the program as before.
#   batch-client.sh <program> --gtest_filter=<test> [arguments...]
# It runs once per test, so it starts no process before the verdict: the batch run left a file named by each test
# that passed or was skipped (tests/batch/batch-run.sh), and the shell's own tests find it.
program=$1
case "$2" in
--gtest_filter=*) name=${2#--gtest_filter=} ;;
*) exec "$@" ;;
esac
batches="${program%/*}/test-batches/${program##*/}"
for marker in "$batches".*.passed/"$name"; do
    if [ -f "$marker" ] && [ "$marker" -nt "$program" ]; then
        echo "[       OK ] $name (in the program's batch run)"
        exit 0
    fi
done
for marker in "$batches".*.skipped/"$name"; do
    if [ -f "$marker" ] && [ "$marker" -nt "$program" ]; then
        echo "[  SKIPPED ] $name (in the program's batch run)"
        exit 0
    fi
done
exec "$@"
