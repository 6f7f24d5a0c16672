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

# Polls the check, up to 1200 times 50 ms apart, while the process lives: true once it passes; a process that died
# or never got ready is ended.
ready() { # ready <pid> <check...>
    local pid=$1
    shift
    for _ in $(seq 1 1200); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 1
}
display_written() { grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; }
screen_managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

# A failed start is tried again a few times.
started_server() {
    : > "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/server.log" 2>&1 &
    server=$!
    if ready "$server" display_written; then
        export DISPLAY=":$(head -n 1 "$work/display")"
        return 0
    fi
    server=""
    return 1
}

managed_screen() {
    openbox >"$work/wm.log" 2>&1 &
    wm=$!
    ready "$wm" screen_managed && return 0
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
