#!/bin/sh
# Runs a share of a unit test program's tests in one process and keeps which of them passed, so that the tests'
# own entries need not each start the program (under the sanitizers a start costs more than most tests).
#   batch-run.sh <program> <share> <shares> [gtest filter]
# The program's tests (those the filter takes) are dealt out in turn to <shares> shares; this runs share <share>.
# The results go to test-batches/<program>.<share>.results beside the program: a line "<test> PASSED" or
# "<test> SKIPPED" per test; and for the tests' own entries an empty file per test, named by the test (a "/" in
# the name a folder), in test-batches/<program>.<share>.passed or .skipped, so that batch-client.sh finds its
# test's verdict by the file's name without starting a program. They are written only when the run ended as a
# test run ends (all passed, or some failed and the summary was printed); after a crash, a sanitizer's report or a
# leak nothing is kept, and every test then runs alone as before. This entry itself always passes: the tests' own
# entries give the verdicts.
program=$1
share=$2
shares=$3
filter=${4:-*}
dir="$(dirname "$program")/test-batches"
mkdir -p "$dir"
results="$dir/$(basename "$program").$share.results"
log="$results.log"
rm -rf "$results" "$results.part" "${results%.results}.passed" "${results%.results}.skipped"

# mark <verdict> <folder>: an empty file in the folder for each test the results give that verdict.
mark() {
    mkdir -p "$2"
    sed -n "s/ $1\$//p" "$results.part" | awk '/\// { sub(/\/[^\/]*$/, ""); print }' | sort -u |
        (cd "$2" && xargs -r mkdir -p)
    sed -n "s/ $1\$//p" "$results.part" | while IFS= read -r name; do
        : >"$2/$name"
    done
}
# The share is named test by test rather than through the test framework's sharding variables, which every test
# that starts the program again (the screenshot runs) would inherit.
names=$("$program" --gtest_list_tests "--gtest_filter=$filter" |
    awk -v share="$share" -v shares="$shares" '
        /^[^ ]/ { suite = $1; next }
        /^  / { if (n++ % shares == share) { printf "%s%s%s", sep, suite, $1; sep = ":" } }')
if [ -z "$names" ]; then
    echo "no tests in this share"
    exit 0
fi
"$program" "--gtest_filter=$names" >"$log" 2>&1
status=$?
if [ "$status" -le 1 ] && grep -q '^\[==========\] [0-9]* tests\? from .* ran\.' "$log"; then
    sed -n -e 's/^\[       OK \] \([^ ]*\) (.*/\1 PASSED/p' -e 's/^\[  SKIPPED \] \([^ ]*\) (.*/\1 SKIPPED/p' \
        "$log" >"$results.part"
    mark PASSED "${results%.results}.passed"
    mark SKIPPED "${results%.results}.skipped"
    mv "$results.part" "$results"
    echo "$(grep -c ' PASSED$' "$results") passed in one run; the others run alone (status $status)"
else
    echo "the run ended with status $status before its summary: every test of it runs alone"
    tail -n 40 "$log"
fi
exit 0
