#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the application and starts it. Without a display it
# runs under Xvfb with a window manager.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$repo_root/scripts/setup.sh"
configure "$repo_root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
build "$repo_root/build" Trelin

trap stop_started EXIT
if [ -z "${DISPLAY:-}" ]; then
    start_display
    echo "No display: running on the virtual display $DISPLAY"
fi
"$repo_root/build/Trelin"
