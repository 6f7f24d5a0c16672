#!/usr/bin/env bash
# Runs a scenario test program on a virtual display of its own with a window manager, as a person's desktop:
#   on-display.sh <program> [arguments...]
# The window manager is polled (bounded) until it manages the screen. xvfb-run picks a free display; when two
# runs pick the same one at once the display does not start, and the run is tried again.
set -u
# Listing the tests needs no display: a virtual one started on a loaded machine can outlast the listing's timeout.
for argument in "$@"; do
    if [ "$argument" = "--gtest_list_tests" ]; then
        exec "$@"
    fi
done
if [ "${1:-}" = "--in-session" ]; then
    shift
    : > "$BREVANO_SESSION_MARK"
    openbox >/dev/null 2>&1 &
    wm=$!
    managed=""
    for _ in $(seq 1 1200); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
            managed=yes
            break
        fi
        sleep 0.05
    done
    if [ -z "$managed" ]; then
        echo "on-display: the window manager did not take the screen" >&2
        kill "$wm" 2>/dev/null
        exit 1
    fi
    here="$(cd "$(dirname "$0")" && pwd)"
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan-suppressions.txt" QT_QPA_PLATFORM=xcb "$@"
    status=$?
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
    exit $status
fi

mark="$(mktemp)"
trap 'rm -f "$mark"' EXIT
for _ in 1 2 3 4 5; do
    rm -f "$mark"
    BREVANO_SESSION_MARK="$mark" xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --in-session "$@"
    status=$?
    # The session started: its status is the program's.
    if [ -e "$mark" ]; then
        exit $status
    fi
done
echo "on-display: no virtual display could be started" >&2
exit 1
