#!/usr/bin/env bash
# Runs a scenario test program on a virtual display with a window manager, as a person's desktop:
#   on-display.sh <program> [arguments...]
#   on-display.sh --stop-kept <folder of the test program>   (ends the displays kept for ctest's slots)
# The X server picks its own free display (-displayfd), so runs started together never share one: picking a number
# from the lock files, as xvfb-run -a does, let two runs take the same display, and the second then ran its program
# on the first one's server, which refused it. The server and the window manager are polled (bounded) until ready.
#
# Under ctest each run holds one slot of the "displays" resource. Starting a server and a window manager cost each
# scenario about as much as a short scenario's own steps on a loaded two-core machine, so a slot's display is kept
# from one scenario to the next: the run holding the slot's lock uses it, the test's driver puts the pointer and
# keyboard back as a fresh server has them, and every window of the last run went with its process. A run that
# finds the lock taken (a slot shared by two runs) or no slot starts a display of its own, as before.
set -u
# Listing the tests needs no display: a virtual one started on a loaded machine can outlast the listing's timeout.
for argument in "$@"; do
    if [ "$argument" = "--gtest_list_tests" ]; then
        exec "$@"
    fi
done

# A run on a kept display starts no process but the lock, one look at the screen and the program: each process
# started here cost some 20 ms of a core on a loaded machine, and every scenario's entry came through here.
folder_of() { # folder_of <path>: sets `folder` to the folder holding the file, from the root
    case "$1" in
    */*) folder="${1%/*}" ;;
    *) folder=. ;;
    esac
    case "$folder" in
    /*) ;;
    *) folder="$PWD/$folder" ;;
    esac
}
folder_of "$0"
here="$folder"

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
number_written() { # number_written <file>: its first line is a number
    local line=""
    { read -r line <"$1"; } 2>/dev/null
    [[ "$line" =~ ^[0-9]+$ ]]
}
screen_managed() {
    local root
    root="$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)"
    [[ "$root" == *"window id"* ]]
}
display_of() { # display_of <folder>: sets DISPLAY to the display whose number the folder's file "display" holds
    local number=""
    { read -r number <"$1/display"; } 2>/dev/null
    DISPLAY=":$number"
}

run_program() {
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan-suppressions.txt" QT_QPA_PLATFORM=xcb "$@"
}

# A recorded process of the kept display is ended only while it is still the program recorded (a number freed by
# an ended process may be given to another).
end_recorded() { # end_recorded <folder> <name> <command>
    local pid
    pid="$(cat "$1/$2.pid" 2>/dev/null)" || return 0
    [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$3" ] && kill "$pid" 2>/dev/null
    rm -f "$1/$2.pid"
}
end_kept() { # end_kept <folder>
    end_recorded "$1" watch bash
    end_recorded "$1" wm openbox
    end_recorded "$1" server Xvfb
    rm -f "$1/display"
}

if [ "${1:-}" = "--stop-kept" ]; then
    for kept in "${2:-.}"/displays/*/; do
        [ -d "$kept" ] || continue
        # A run still on the display ends first (the lock is its).
        ( flock -w 600 9; end_kept "$kept" ) 9>>"$kept/lock"
        rm -rf "$kept"
    done
    exit 0
fi

kept_alive() { # kept_alive <folder>
    local pid
    number_written "$1/display" || return 1
    for name in server wm watch; do
        { read -r pid <"$1/$name.pid"; } 2>/dev/null || return 1
        kill -0 "$pid" 2>/dev/null || return 1
    done
    local DISPLAY
    display_of "$1"
    export DISPLAY
    screen_managed
}

# Starts the slot's display, detached from the test (ctest ends a test's process group when it times out) and
# from its lock; a watcher ends it when no run has used it for two minutes (a run ctest stopped before its end).
start_kept() { # start_kept <folder>
    local kept=$1 server wm
    end_kept "$kept"
    : > "$kept/display"
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$kept/display" </dev/null \
        >"$kept/server.log" 2>&1 9>&- &
    server=$!
    echo "$server" > "$kept/server.pid"
    ready "$server" number_written "$kept/display" || return 1
    DISPLAY=":$(head -n 1 "$kept/display")" setsid openbox </dev/null >"$kept/wm.log" 2>&1 9>&- &
    wm=$!
    echo "$wm" > "$kept/wm.pid"
    DISPLAY=":$(head -n 1 "$kept/display")" ready "$wm" screen_managed || { end_kept "$kept"; return 1; }
    touch "$kept/used"
    setsid bash -c '
        kept=$1
        while sleep 10; do
            [ -d "$kept" ] || exit 0
            flock -n 9 || continue
            if [ $(( $(date +%s) - $(stat -c %Y "$kept/used" 2>/dev/null || echo 0) )) -gt 120 ]; then
                for name in wm server; do
                    pid="$(cat "$kept/$name.pid" 2>/dev/null)" && kill "$pid" 2>/dev/null
                done
                rm -f "$kept/display" "$kept/wm.pid" "$kept/server.pid" "$kept/watch.pid"
                exit 0
            fi
            flock -u 9
        done 9>>"$kept/lock"' watch "$kept" </dev/null >/dev/null 2>&1 9>&- &
    echo $! > "$kept/watch.pid"
}

slot=""
case "${CTEST_RESOURCE_GROUP_0_DISPLAYS:-}" in
    id:*) slot="${CTEST_RESOURCE_GROUP_0_DISPLAYS#id:}" && slot="${slot%%,*}" ;;
esac
if [ -n "$slot" ] && [ -x "$1" ]; then
    folder_of "$1"
    kept="$folder/displays/$slot"
    [ -d "$kept" ] || mkdir -p "$kept"
    exec 9>>"$kept/lock"
    if flock -n 9; then
        if kept_alive "$kept" || start_kept "$kept" || start_kept "$kept"; then
            # The file is empty: writing it again marks the display used now, for its watcher.
            : >"$kept/used"
            display_of "$kept"
            export DISPLAY
            run_program "$@"
            status=$?
            : >"$kept/used"
            exit $status
        fi
        echo "on-display: the kept display of slot $slot could not be started; a display of its own is used:" >&2
        cat "$kept/server.log" "$kept/wm.log" >&2 2>/dev/null
    fi
    exec 9>&-
fi

work="$(mktemp -d)"
server=""
wm=""
finish() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT


# A failed start is tried again a few times.
started_server() {
    : > "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/server.log" 2>&1 &
    server=$!
    if ready "$server" number_written "$work/display"; then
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

run_program "$@"
exit $?
