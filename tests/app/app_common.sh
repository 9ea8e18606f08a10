# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that start the real application on the display the test script
# provides: without a display it skips (77), or fails where the test script promised one;
# otherwise it starts the application with a temporary HOME ($home, its output in
# $home/app.log, its process $pid) and ends it when the script exits. With --later, it starts
# nothing: the script calls start_app itself, once or more.
# Usage: source app_common.sh <path to the Trelin binary> [--later]

app="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"
take_desk || exit 1
if [ -z "${DISPLAY:-}" ]; then
    if [ "${TRELIN_REQUIRE_DEVICES:-}" = 1 ]; then echo "no DISPLAY" >&2; exit 1; fi
    echo "needs a display"; exit 77
fi

# A sanitizer run preloads its runtime for the application; the X tools here are not built
# with it and must not run under it.
app_preload="${LD_PRELOAD:-}"
unset LD_PRELOAD

app_pids=()
app_homes=()

# start_app: starts the application on $DISPLAY with a temporary HOME; sets $pid and $home.
start_app() {
    home="$(mktemp -d /tmp/trelin-app-home-XXXXXX)"
    HOME="$home" LD_PRELOAD="$app_preload" ASAN_OPTIONS="${TRELIN_APP_ASAN_OPTIONS:-${ASAN_OPTIONS:-}}" "$app" >"$home/app.log" 2>&1 &
    pid=$!
    app_pids+=("$pid")
    app_homes+=("$home")
}

# stop_app <pid> <home>: ends an application start_app started.
stop_app() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
    rm -rf "$2"
}

cleanup() {
    local i
    for i in "${!app_pids[@]}"; do stop_app "${app_pids[$i]}" "${app_homes[$i]}"; done
}
trap cleanup EXIT

# wait_for_window <title>: prints the id of the visible window titled so, once it shows.
wait_for_window() {
    local w
    for _ in $(seq 1 200); do
        w="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)"
        if [ -n "$w" ]; then echo "$w"; return 0; fi
        if ! kill -0 "$pid" 2>/dev/null; then echo "the application exited" >&2; cat "$home/app.log" >&2; return 1; fi
        sleep 0.1
    done
    echo "no window titled $1 appeared" >&2
    return 1
}

# geometry <window>: "x y width height" of the window's content on the screen.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
                             /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

if [ "${2:-}" != --later ]; then
    start_app
fi
