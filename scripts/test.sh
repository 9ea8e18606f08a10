#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test: first the normal build,
# then the whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer. A virtual
# display with a window manager and a JACK server with the dummy backend are started for
# the tests and stopped by process id afterwards.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$repo_root/scripts/setup.sh"

main_build="$repo_root/build"
asan_build="$repo_root/build-asan"

configure "$main_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
build "$main_build"

trap stop_started EXIT
start_display
start_jack
export TRELIN_REQUIRE_DEVICES=1

status=0
ctest --test-dir "$main_build" -j "$jobs" --output-on-failure || status=1

# The sanitizer build loads the fixture plugins of the normal build.
configure "$asan_build" -DCMAKE_BUILD_TYPE=Debug -DTRELIN_SANITIZE=address,undefined \
    -DTRELIN_BUILD_FIXTURES=OFF -DTRELIN_FIXTURE_DIR="$main_build/tests/fixtures/plugins"
build "$asan_build"

# JUCE unloads libX11 at shut-down, which hides the stacks of X11's own allocations from
# LeakSanitizer; loading the X libraries up front keeps them readable.
asan_lib="$(gcc -print-file-name=libasan.so)"
x_libs="libX11.so.6 libXext.so.6 libXcursor.so.1 libXinerama.so.1 libXrender.so.1 libXrandr.so.2"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$repo_root/tests/sanitizer/ubsan.supp"
export LSAN_OPTIONS="suppressions=$repo_root/tests/sanitizer/lsan.supp:print_suppressions=0"
LD_PRELOAD="$asan_lib $x_libs" ctest --test-dir "$asan_build" -j "$jobs" --output-on-failure || status=1

exit $status
