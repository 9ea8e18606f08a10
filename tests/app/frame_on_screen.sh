#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real application 8 times under each of two window managers on 1920x1080 screens:
# twm on the display the test script provides, openbox (which reports its frame's size and
# places frames by the window's gravity) on a display of its own; the two run side by side.
# Each time, once the main window has settled, the window manager's whole frame, title bar
# included, lies in the work area and is centred in it.
# Usage: frame_on_screen.sh <path to the Trelin binary>
set -euo pipefail

here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/app_common.sh" "$1" --later
trap 'cleanup; stop_started' EXIT

twm_display="$DISPLAY"
start_display openbox
openbox_display="$DISPLAY"
export DISPLAY="$twm_display"

# frame <window>: "x y width height" of the window manager's frame around the window (the
# root's child that holds it), its border included.
frame() {
    local w="$1" tree parent root
    while :; do
        tree="$(xwininfo -tree -id "$w" 2>/dev/null)" || return 1
        root="$(awk '/Root window id:/ { print $4 }' <<<"$tree")"
        parent="$(awk '/Parent window id:/ { print $4 }' <<<"$tree")"
        if [ "$parent" = "$root" ]; then break; fi
        w="$parent"
    done
    xwininfo -id "$w" 2>/dev/null | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } /Border width:/ { b = $3 } END { print x, y, w + 2 * b, h + 2 * b }'
}

# settled: "content frame" (each "x y width height") of the main window, once unchanged for a
# second. The application shows a small window of the same title for a moment as it starts.
# Otherwise it prints what it saw last, to standard error.
settled() {
    local last="" now w content same=0
    for _ in $(seq 1 150); do
        now=""
        for w in $(xdotool search --onlyvisible --name '^Trelin$' 2>/dev/null || true); do
            content="$(geometry "$w" 2>/dev/null)" || continue
            if [ "$(cut -d' ' -f4 <<<"$content")" -gt 200 ]; then
                now="$content $(frame "$w")" || now=""
            fi
        done
        if [ -n "$now" ] && [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
        last="$now"
        if [ $same -ge 10 ]; then echo "$now"; return 0; fi
        sleep 0.1
    done
    echo "  last content and frame seen: ${last:-none}" >&2
    return 1
}

# not_settled <what> <pid> <home>: what was on the display when a start did not settle.
not_settled() {
    local w
    echo "$1: the main window did not settle"
    if kill -0 "$2" 2>/dev/null; then echo "  the application still runs"; else echo "  the application is gone"; fi
    echo "  windows titled Trelin (visible or not):"
    for w in $(xdotool search --name '^Trelin$' 2>/dev/null || true); do
        echo "    $w: content $(geometry "$w" 2>/dev/null || echo gone), frame $(frame "$w" 2>/dev/null || echo gone)"
    done
    echo "  the root's children larger than a pixel, topmost first:"
    xwininfo -root -children 2>/dev/null | grep -E '^ +0x' | grep -v ' 1x1+' | sed 's/^ */    /' || true
    echo "  the application's log:"
    sed 's/^/    /' "$3/app.log"
}

# work_area: "x y width height" of the screen's work area.
work_area() {
    local area
    area="$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= //p' | tr -d ',')"
    if [ -n "$area" ]; then
        awk '{ print $1, $2, $3, $4 }' <<<"$area"
    else
        xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print 0, 0, d[1], d[2] }'
    fi
}

# check <what> <content and frame> <area>: the frame in the area, centred in it (a pixel of
# rounding either way), the content under the frame's top edge.
check() {
    local cx cy cw ch fx fy fw fh ax ay aw ah left right top bottom
    read -r cx cy cw ch fx fy fw fh <<<"$2"
    read -r ax ay aw ah <<<"$3"
    left=$((fx - ax)); right=$((ax + aw - fx - fw)); top=$((fy - ay)); bottom=$((ay + ah - fy - fh))
    local line="$1: content ${cw}x${ch} at $cx,$cy, frame ${fw}x${fh} at $fx,$fy; gaps left $left right $right top $top bottom $bottom"
    if (( left < 0 || right < 0 || top < 0 || bottom < 0 )); then echo "$line: the frame is not all on the screen"; return 1; fi
    if (( fy >= cy )); then echo "$line: no title bar above the content"; return 1; fi
    if (( left - right > 2 || right - left > 2 || top - bottom > 2 || bottom - top > 2 )); then echo "$line: not centred"; return 1; fi
    echo "$line"
}

failures=0
for start in $(seq 1 8); do
    DISPLAY="$openbox_display" start_app
    openbox_pid=$pid; openbox_home=$home
    DISPLAY="$twm_display" start_app
    twm_pid=$pid; twm_home=$home
    for wm in openbox twm; do
        display="${wm}_display"; pid="${wm}_pid"; home="${wm}_home"
        display="${!display}"; pid="${!pid}"; home="${!home}"
        if ! result="$(DISPLAY="$display" settled 2>"$home/settled.err")"; then
            DISPLAY="$display" not_settled "$wm, start $start" "$pid" "$home"
            cat "$home/settled.err"
            failures=$((failures + 1))
            continue
        fi
        check "$wm, start $start" "$result" "$(DISPLAY="$display" work_area)" || failures=$((failures + 1))
    done
    stop_app "$openbox_pid" "$openbox_home"
    stop_app "$twm_pid" "$twm_home"
done

if [ $failures -gt 0 ]; then echo "$failures of 16 starts failed"; exit 1; fi
echo "all 16 starts placed the whole frame on the screen"
