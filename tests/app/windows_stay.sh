#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A user's road on the real application, on the display the test script provides (the run
# command's): 40 real clicks on the tabs, the main menu and the plugin list's window, at a
# user's pace with the pauses of someone reading the screen. Neither the main window nor the
# plugin list's window moves.
# Usage: windows_stay.sh <path to the Trelin binary>
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/app_common.sh" "$1"

# editor_point <logical x> <logical y>: where a point of the editor's logical layout shows on
# the screen (the editor is scaled to fit the main window and centred in it).
editor_point() {
    local x y w h
    read -r x y w h <<<"$(geometry "$main")"
    awk -v x="$x" -v y="$y" -v w="$w" -v h="$h" -v lx="$1" -v ly="$2" 'BEGIN {
        s = w / 1135.0; if (h / 830.0 < s) s = h / 830.0
        printf "%d %d", x + (w - 1135 * s) / 2 + lx * s, y + (h - 830 * s) / 2 + ly * s }'
}

wait_for_window Trelin >/dev/null
# Past the framework's splash screen, which covers the window and takes its clicks. The window
# may be made anew as it starts: its id is taken once it has settled.
sleep 5
main="$(wait_for_window Trelin)"
main_at="$(geometry "$main")"
echo "main window at $main_at"

clicks=0
moves=0
list=""
list_at=""

# click <x> <y> [pause]: a click as a user makes it, then the pause before the next one; then
# both windows are where they were.
click() {
    xdotool mousemove "$1" "$2" click 1
    clicks=$((clicks + 1))
    sleep "${3:-1.5}"
    local now
    now="$(geometry "$main")"
    if [ "$now" != "$main_at" ]; then
        echo "click $clicks: the main window moved from $main_at to $now"
        moves=$((moves + 1)); main_at="$now"
    fi
    if [ -n "$list" ]; then
        now="$(geometry "$list")"
        if [ "$now" != "$list_at" ]; then
            echo "click $clicks: the plugin list moved from $list_at to $now"
            moves=$((moves + 1)); list_at="$now"
        fi
    fi
}

click_editor() { local p; p="$(editor_point "$1" "$2")"; click ${p% *} ${p#* } "${3:-1.5}"; }

click_list() {
    local x y w h
    read -r x y w h <<<"$list_at"
    click $((x + $1)) $((y + $2)) "${3:-1.5}"
}

# The focus follows the pointer on this window manager: into the window first.
read -r x y w h <<<"$main_at"
xdotool mousemove $((x + w / 2)) $((y + h / 2))
sleep 0.5

# The tabs, a user looking at each page now and then.
for round in 1 2 3; do
    for tab_y in 259 379 499 619; do
        click_editor 44 "$tab_y"
    done
    sleep 2
done

# The main menu, opened and closed again with its button.
for _ in 1 2 3 4; do
    click_editor 44 54 0.7
    click_editor 44 54 2
done

# The plugin list, from the main menu.
click_editor 44 54 0.7
click_editor 88 214
list="$(wait_for_window "Plugin List")"
list_at="$(geometry "$list")"
echo "plugin list at $list_at"
# Clicks in its list and on its column headers, a pause now and then.
for point in "250 200" "100 300" "400 350" "250 120" "60 10" "60 10" "300 10" "300 10" "150 250" "350 400" "200 150" "420 220"; do
    click_list $point
    if [ $((clicks % 4)) = 0 ]; then sleep 2; fi
done
# Its options menu, opened and closed again with its button.
for _ in 1 2; do
    click_list 59 469 0.7
    click_list 59 469 2
done
# Back on the main window's tabs, behind the plugin list's window.
for tab_y in 259 379 499 619; do
    click_editor 44 "$tab_y"
done

echo "$clicks clicks"
if [ "$moves" -gt 0 ]; then exit 1; fi
echo "no window moved"
