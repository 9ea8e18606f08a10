#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real application on the display the test script provides and checks its main
# window: titled "Trelin", with the content size scaled from the display's height.
# Usage: app_starts.sh <path to the Trelin binary>
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/app_common.sh" "$1"

window="$(wait_for_window Trelin)" || exit 1

screen_height="$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[2] }')"

# The main display's user area is the whole screen here (no task bar).
expected="$(awk -v h="$screen_height" 'BEGIN {
    s = (h - 40) / 830.0
    printf "%d %d", int(s * (6 * 40 * sqrt(3) + 720)), int(s * 830) }')"
read -r expected_width expected_height <<<"$expected"

# The window is mapped before the content has set its size: wait for it to settle.
# Single-precision scaling in the application may differ by a pixel from awk's doubles.
width=0; height=0
for _ in $(seq 1 100); do
    for window in $(xdotool search --onlyvisible --name '^Trelin$' 2>/dev/null || true); do
        geometry="$(xwininfo -id "$window" 2>/dev/null || true)"
        width="$(awk '/Width:/ { print $2 }' <<<"$geometry")"
        height="$(awk '/Height:/ { print $2 }' <<<"$geometry")"
        width="${width:-0}"; height="${height:-0}"
        if (( width >= expected_width - 1 && width <= expected_width + 1 && height >= expected_height - 1 && height <= expected_height + 1 )); then
            echo "window $window: ${width}x${height}"
            exit 0
        fi
    done
    sleep 0.1
done
echo "window $window: ${width}x${height}, expected ${expected_width}x${expected_height}"
exit 1
