#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs only the ThreadSanitizer step of test.sh: the engine's thread tests, built with
# ThreadSanitizer, against the fixture plugins of the normal build (built here if missing).
# A display and a JACK server are started unless DISPLAY and JACK_DEFAULT_SERVER name one.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

main_build="$repo_root/build"
if [ ! -d "$main_build/tests/fixtures/plugins" ]; then
    configure "$main_build" "${main_configuration[@]}"
    build "$main_build" trelin_fixture_plugins
fi

trap stop_started EXIT
if [ -z "${DISPLAY:-}" ]; then start_display; fi
if [ -z "${JACK_DEFAULT_SERVER:-}" ]; then start_jack; fi
export TRELIN_REQUIRE_DEVICES=1

tsan_build "$main_build/tests/fixtures/plugins"
tsan_suite
