#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the application and starts it. Without a display it
# runs under Xvfb with a window manager; without a sound card it plays into a JACK server
# with the dummy backend, so that the engine runs all the same. Whatever it starts is
# stopped by process id when the application exits.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$repo_root/scripts/setup.sh"
configure "$repo_root/build" "${main_configuration[@]}"
build "$repo_root/build" Trelin

trap stop_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
if [ -z "${DISPLAY:-}" ]; then
    start_display
    echo "No display: running on the virtual display $DISPLAY"
fi
if ! has_sound_card; then
    start_jack
    echo "No sound card: playing into the JACK server $JACK_DEFAULT_SERVER (dummy backend)"
fi
"$repo_root/build/Trelin"
