#!/usr/bin/env bash
# Runs a scenario test program on a virtual display of its own with a window manager, as a person's desktop:
#   on-display.sh <program> [arguments...]
# The X server picks its own free display (-displayfd), so runs started together never share one: picking a number
# from the lock files, as xvfb-run -a does, let two runs take the same display, and the second then ran its program
# on the first one's server, which refused it. The server and the window manager are polled (bounded) until ready.
set -u
# Listing the tests needs no display: a virtual one started on a loaded machine can outlast the listing's timeout.
for argument in "$@"; do
    if [ "$argument" = "--gtest_list_tests" ]; then
        exec "$@"
    fi
done

work="$(mktemp -d)"
server=""
wm=""
finish() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT

# Up to 1200 polls of 50 ms for each wait; a failed start is tried again a few times.
started_server() {
    : > "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/server.log" 2>&1 &
    server=$!
    for _ in $(seq 1 1200); do
        if grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; then
            export DISPLAY=":$(head -n 1 "$work/display")"
            return 0
        fi
        kill -0 "$server" 2>/dev/null || break
        sleep 0.05
    done
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=""
    return 1
}

managed_screen() {
    openbox >"$work/wm.log" 2>&1 &
    wm=$!
    for _ in $(seq 1 1200); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
            return 0
        fi
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.05
    done
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
    wm=""
    return 1
}

for _ in 1 2 3 4 5; do
    started_server && break
done
if [ -z "$server" ]; then
    echo "on-display: no virtual display could be started:" >&2
    cat "$work/server.log" >&2
    exit 1
fi
for _ in 1 2 3; do
    managed_screen && break
done
if [ -z "$wm" ]; then
    echo "on-display: the window manager did not take the screen $DISPLAY:" >&2
    cat "$work/wm.log" >&2
    exit 1
fi

here="$(cd "$(dirname "$0")" && pwd)"
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan-suppressions.txt" QT_QPA_PLATFORM=xcb "$@"
exit $?
