#!/usr/bin/env bash
# Prints what each failed test of ctest's last run said of its failure (its checks' failures, the waits it gave
# up, a sanitizer's report), from ctest's log of that run:
#   failed-output.sh <build>/Testing/Temporary [lines a test]
set -u
folder=$1
lines=${2:-16}
failed="$folder/LastTestsFailed.log"
log="$folder/LastTest.log"
[ -f "$failed" ] && [ -f "$log" ] || exit 0
while IFS= read -r entry; do
    name="${entry#*:}"
    echo "---- ${name%%  #*} ----"
    # The output block of the test's entry: from its "Output:" line to "<end of output>".
    awk -v name="$name" '
        index($0, "Test: " name) && !found { found = 1; next }
        found && /^Output:/ { inside = 1; next }
        inside && /^<end of output>/ { exit }
        inside { print }
    ' "$log" | grep -E -A3 ": Failure$|gave up waiting|ERROR: |runtime error:|Timeout|Killed" | grep -v "^--$" |
        head -n "$lines"
done <"$failed"
