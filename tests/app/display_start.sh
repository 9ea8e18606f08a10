#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The scripts' virtual display, as the run and test commands start it:
# - two displays started at the same moment get a number each, and each keeps its window manager;
# - a client that connects just as the display's last client leaves is served, not refused by
#   the server's reset (the window manager after the readiness check, or the application on a
#   display whose window manager has just gone). The server is held still while its clients
#   leave and the new one connects, so that the race is lost every time it can be.
# Usage: display_start.sh
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"
work="$(mktemp -d /tmp/trelin-display-test-XXXXXX)"
side_pids=()
cleanup() {
    local p
    touch "$work/release"
    for p in "${side_pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
    stop_started
    rm -rf "$work"
}
trap cleanup EXIT

failures=0

# One display in a shell of its own: writes "DISPLAY running|stopped" once its window manager
# is up, then holds the display until the file "release" appears.
hold_display() {
    local wm="$1" out="$2"
    if ! start_display "$wm" 2>"$out.err"; then echo "none failed" >"$out"; stop_started; return; fi
    echo "$DISPLAY $(window_manager_running && echo running || echo stopped)" >"$out"
    for _ in $(seq 1 600); do [ -e "$work/release" ] && break; sleep 0.05; done
    stop_started
}
for round in 1 2 3; do
    rm -f "$work/release" "$work"/held-*
    hold_display twm "$work/held-twm" & side_pids+=($!)
    hold_display openbox "$work/held-openbox" & side_pids+=($!)
    for _ in $(seq 1 300); do
        [ -s "$work/held-twm" ] && [ -s "$work/held-openbox" ] && break
        sleep 0.05
    done
    read -r twm_display twm_state <"$work/held-twm" || true
    read -r openbox_display openbox_state <"$work/held-openbox" || true
    line="round $round: twm on ${twm_display:-?} (${twm_state:-no answer}), openbox on ${openbox_display:-?} (${openbox_state:-no answer})"
    if [ "${twm_state:-}" != running ] || [ "${openbox_state:-}" != running ] || [ "$twm_display" = "$openbox_display" ]; then
        echo "$line: two displays started together must each have a number of their own and keep their window manager"
        cat "$work"/held-*.err 2>/dev/null || true
        failures=$((failures + 1))
    else
        echo "$line"
    fi
    touch "$work/release"
    for p in "${side_pids[@]}"; do wait "$p" 2>/dev/null || true; done
    side_pids=()
done

start_display
xvfb_pid="${started_pids[0]}"
for round in 1 2 3; do
    # A client of the display's own, so that the window manager and the settings manager can go
    # without the display losing its last client early.
    xprop -root -spy >/dev/null 2>&1 & spy=$!
    side_pids+=($spy)
    sleep 0.2
    if [ $round = 1 ]; then
        for (( i=${#started_pids[@]}-1; i>=1; i-- )); do kill "${started_pids[$i]}" 2>/dev/null || true; wait "${started_pids[$i]}" 2>/dev/null || true; done
        started_pids=("$xvfb_pid")
    fi
    kill -STOP "$xvfb_pid"
    kill "$spy"; wait "$spy" 2>/dev/null || true
    side_pids=()
    ( xdpyinfo >/dev/null 2>&1; echo $? >"$work/late-client" ) & late=$!
    sleep 0.3
    kill -CONT "$xvfb_pid"
    wait "$late" || true
    if [ "$(cat "$work/late-client")" != 0 ]; then
        echo "round $round: a client that connected as the last one left was refused"
        failures=$((failures + 1))
    else
        echo "round $round: a client that connected as the last one left was served"
    fi
done

if [ $failures -gt 0 ]; then echo "$failures checks failed"; exit 1; fi
