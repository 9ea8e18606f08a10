#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs tests of a test binary on a display of their own under openbox, which, as the window
# managers of desktop users do, reports its frame's size, places frames by the window's gravity
# and gives a new window the focus (the test script's display has twm).
# Usage: on_openbox.sh <test binary> <GoogleTest filter>
set -euo pipefail

# A sanitizer run preloads its runtime for the tests; the X tools and servers started here are
# not built with it.
preload="${LD_PRELOAD:-}"
unset LD_PRELOAD
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"
# The desk CTest gave is this script's: the tests it runs take the display started here.
take_desk || exit 1
if [ -z "${DISPLAY:-}" ]; then
    if [ "${TRELIN_REQUIRE_DEVICES:-}" = 1 ]; then echo "no DISPLAY" >&2; exit 1; fi
    echo "needs a display"; exit 77
fi
trap stop_started EXIT
start_display openbox
TRELIN_WINDOW_MANAGER=openbox LD_PRELOAD="$preload" ASAN_OPTIONS="${TRELIN_APP_ASAN_OPTIONS:-${ASAN_OPTIONS:-}}" "$1" --gtest_filter="$2"
