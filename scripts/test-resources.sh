#!/usr/bin/env bash
# Writes ctest's resource file offering the scenario tests their displays:
#   test-resources.sh <file>
# A scenario test keeps most of a core busy with its program and X server, but not all of it (it waits for what it
# polls): every core may run one. With half the cores (one display on two) the scenarios, whose sum is longer than
# the unit tests', ran one after another at the end while the other core idled; with two displays on two cores the
# same 27 scenarios took 145 s instead of 233.
# Each display is a resource of its own with one slot, so a test knows its slot by the id ctest gives it and can use
# the display kept for that slot (tests/scenarios/on-display.sh).
set -euo pipefail
cores="$(nproc)"
displays=$((cores > 0 ? cores : 1))
entries=""
for ((slot = 0; slot < displays; ++slot)); do
    entries+="${entries:+, }{ \"id\": \"$slot\", \"slots\": 1 }"
done
printf '{ "version": { "major": 1, "minor": 0 }, "local": [ { "displays": [ %s ] } ] }\n' "$entries" > "$1"
