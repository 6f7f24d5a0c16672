#!/usr/bin/env bash
# Writes ctest's resource file offering the scenario tests their displays:
#   test-resources.sh <file>
# A scenario test keeps about one core busy with its program and X server: half the cores run scenarios at most.
# Each display is a resource of its own with one slot, so a test knows its slot by the id ctest gives it and can use
# the display kept for that slot (tests/scenarios/on-display.sh).
set -euo pipefail
cores="$(nproc)"
displays=$((cores / 2 > 0 ? cores / 2 : 1))
entries=""
for ((slot = 0; slot < displays; ++slot)); do
    entries+="${entries:+, }{ \"id\": \"$slot\", \"slots\": 1 }"
done
printf '{ "version": { "major": 1, "minor": 0 }, "local": [ { "displays": [ %s ] } ] }\n' "$entries" > "$1"
