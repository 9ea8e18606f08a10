#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test: first the normal build,
# then the whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer, then the
# engine's thread tests under ThreadSanitizer, then the controller-input fuzz target for a
# minute. A virtual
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
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

# The engine's thread tests under ThreadSanitizer (only the engine test binary is built).
tsan_tests "$main_build/tests/fixtures/plugins" || status=1

# The controller-input fuzz target: built by clang with libFuzzer, ASan and UBSan in a build
# of its own, then run for a bounded time from the committed seed corpus. A finding (crash,
# sanitizer report, leak, malformed frame sent back) fails the script; its input is kept.
fuzz_build="$repo_root/build-fuzz"
configure "$fuzz_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELIN_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
build "$fuzz_build"
fuzz_work="$(mktemp -d /tmp/trelin-fuzz-XXXXXX)"
mkdir -p "$fuzz_work/corpus"
if "$fuzz_build/tests/fuzz/remote_input_fuzz" -max_total_time=60 -artifact_prefix="$fuzz_work/" \
       "$fuzz_work/corpus" "$repo_root/tests/fuzz/corpus" >"$fuzz_work/log" 2>&1; then
    rm -rf "$fuzz_work"
else
    tail -n 60 "$fuzz_work/log" >&2
    echo "The fuzz target found a problem; its input and log are in $fuzz_work" >&2
    status=1
fi

exit $status
