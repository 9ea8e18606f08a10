#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test: first the normal build,
# then the whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer, then the
# engine's thread tests under ThreadSanitizer, then the fuzz targets (controller input, project
# and preset files) for a minute each. A virtual display with a window manager and a JACK
# server with the dummy backend are started for the tests and stopped by process id
# afterwards. At the end (also after a failure) it prints the wall-clock time of every step,
# the summed test time of every suite and the names of its failed tests.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

main_build="$repo_root/build"
asan_build="$repo_root/build-asan"
fuzz_build="$repo_root/build-fuzz"
logs="$(mktemp -d /tmp/trelin-test-XXXXXX)"

step_names=()
step_seconds=()
step_results=()
step_details=()
step_failures=()

# timed <name> <command...>: runs one step and notes its wall-clock time and result.
timed() {
    local name="$1"; shift
    local start=$SECONDS rc=0
    echo "=== $name"
    "$@" || rc=$?
    step_names+=("$name")
    step_seconds+=($((SECONDS - start)))
    step_results+=($rc)
    step_details+=("${suite_times:-}")
    step_failures+=("${failed_tests:-}")
    suite_times=""
    failed_tests=""
    return $rc
}

# suite <log name> <command...>: runs a CTest command, keeping its log; the per-folder sums
# of test time that CTest prints at the end are shown in the timing table.
suite() {
    local log="$logs/$1.log"; shift
    local rc=0
    "$@" 2>&1 | tee "$log" || rc=$?
    suite_times="$(sed -n '/^Label Time Summary:/,/^$/{/=/p}' "$log")"
    # The names of failed tests are repeated under the table: a long run's log may be seen
    # only in part.
    failed_tests="$(sed -n '/^The following tests FAILED:/,/^Errors while running/{/^\t/p}' "$log")"
    return $rc
}

print_times() {
    local i total=0
    echo
    echo "Where the time went (wall clock; $(nproc) cores, $jobs build/test jobs; ccache $(
        [ "${CCACHE_DISABLE:-}" = 1 ] && echo off || echo on)):"
    for i in "${!step_names[@]}"; do
        printf '  %-46s %4d:%02d%s\n' "${step_names[$i]}" $((step_seconds[i] / 60)) $((step_seconds[i] % 60)) \
            "$( [ "${step_results[$i]}" = 0 ] || echo "  FAILED")"
        if [ -n "${step_details[$i]}" ]; then
            echo "      summed test time per folder (tests run $jobs at a time):"
            sed 's/^/        /' <<<"${step_details[$i]}"
        fi
        if [ -n "${step_failures[$i]}" ]; then
            echo "      failed:"
            sed 's/^[[:space:]]*/        /' <<<"${step_failures[$i]}"
        fi
        total=$((total + step_seconds[i]))
    done
    printf '  %-46s %4d:%02d\n' "total" $((total / 60)) $((total % 60))
}

finish() {
    local rc=$?
    # Looked for while the display and JACK still run: a child left behind by a test may be a
    # client of either, and would end with them unnamed.
    if ! timed "check: no process left running" check_leftover_processes; then rc=1; fi
    stop_started
    print_times
    rm -rf "$logs"
    exit $rc
}
trap finish EXIT

timed "packages" "$repo_root/scripts/setup.sh"

timed "build: normal" build_configuration "$main_build" "${main_configuration[@]}"
# The quick builds compile each folder as one translation unit; the file-by-file build of a
# developer's own configuration needs every file to compile on its own.
timed "check: every file compiles on its own" build "$main_build" trelin_self_contained

# Two desks: the tests of windows and devices run two at a time, one on each. Under the
# sanitizer a window test needs about twice the processor: two at once on two loaded cores took
# as long as one after the other and missed their bounded waits, so there they take turns on
# desk 0.
desks="$logs/desks.json"
start_desks 2 "$desks"
one_desk="$repo_root/tests/desks.json"
export TRELIN_REQUIRE_DEVICES=1
mark_processes

status=0
timed "tests: normal" suite normal ctest --test-dir "$main_build" -j "$jobs" --resource-spec-file "$desks" --output-on-failure || status=1
require_window_manager

# The sanitizer build loads the fixture plugins of the normal build and leaves out the
# benchmark, which no test runs.
timed "build: AddressSanitizer+UBSan (Debug)" build_configuration "$asan_build" \
    -DCMAKE_BUILD_TYPE=Debug -DTRELIN_SANITIZE=address,undefined -DTRELIN_QUICK_BUILD=ON \
    -DTRELIN_BUILD_FIXTURES=OFF -DTRELIN_BUILD_BENCHMARKS=OFF \
    -DTRELIN_FIXTURE_DIR="$main_build/tests/fixtures/plugins"

# JUCE unloads libX11 at shut-down, which hides the stacks of X11's own allocations from
# LeakSanitizer; loading the X libraries up front keeps them readable.
asan_lib="$(gcc -print-file-name=libasan.so)"
x_libs="libX11.so.6 libXext.so.6 libXcursor.so.1 libXinerama.so.1 libXrender.so.1 libXrandr.so.2"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$repo_root/tests/sanitizer/ubsan.supp"
export LSAN_OPTIONS="suppressions=$repo_root/tests/sanitizer/lsan.supp:print_suppressions=0"
# LeakSanitizer's own tracer now and then crashes at exit ("Tracer caught signal 11") after
# a test has passed, while a plugin's or the window system's threads are still ending; that is
# no finding of the test. Such tests alone are run once more, and must pass then.
asan_suite() {
    local rc=0 crashed
    suite asan env LD_PRELOAD="$asan_lib $x_libs" \
        ctest --test-dir "$asan_build" -j "$jobs" --resource-spec-file "$one_desk" --output-on-failure || rc=$?
    [ $rc = 0 ] && return 0
    crashed="$(awk '
        / Test +#[0-9]+: / { name = $0; sub(/.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
                             failed = ($0 !~ /Passed/); if (failed) { state[name] = "failed" } next }
        /^ +Start +[0-9]+: / { failed = 0; next }
        failed && /^\[  PASSED  \] / { passed[name] = 1 }
        failed && /^Tracer caught signal/ { tracer[name] = 1 }
        END { for (n in state) print ((passed[n] && tracer[n]) ? "tracer " : "other ") n }
        ' "$logs/asan.log")"
    echo "$crashed"
    if [ -z "$crashed" ] || grep -q "^other " <<<"$crashed"; then return $rc; fi
    echo "Only LeakSanitizer's tracer crashed, after the tests passed; running those tests again:"
    env LD_PRELOAD="$asan_lib $x_libs" ctest --test-dir "$asan_build" --resource-spec-file "$one_desk" --rerun-failed --output-on-failure
}
timed "tests: AddressSanitizer+UBSan" asan_suite || status=1
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
require_window_manager

# The engine's thread tests under ThreadSanitizer (only the engine test binary is built).
timed "build: ThreadSanitizer (engine_tests only)" tsan_build "$main_build/tests/fixtures/plugins"
timed "tests: ThreadSanitizer (thread tests)" suite tsan tsan_suite || status=1

# The fuzz targets: built by clang with libFuzzer, ASan and UBSan in a build
# of its own, then run for a bounded time from the committed seed corpus. A finding (crash,
# sanitizer report, leak, malformed frame sent back) fails the script; its input is kept.
timed "build: fuzz target (clang, libFuzzer)" build_configuration "$fuzz_build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELIN_FUZZ=ON -DTRELIN_QUICK_BUILD=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

# fuzz_run <target> <seed corpus folder> [libFuzzer options...]
fuzz_run() {
    local target="$1" seeds="$2" work
    shift 2
    work="$(mktemp -d /tmp/trelin-fuzz-XXXXXX)"
    mkdir -p "$work/corpus"
    if "$fuzz_build/tests/fuzz/$target" -max_total_time=60 -artifact_prefix="$work/" "$@" \
           "$work/corpus" "$seeds" >"$work/log" 2>&1; then
        rm -rf "$work"
    else
        tail -n 60 "$work/log" >&2
        echo "The fuzz target $target found a problem; its input and log are in $work" >&2
        return 1
    fi
}
timed "fuzz run: controller input (60 s)" fuzz_run remote_input_fuzz "$repo_root/tests/fuzz/corpus" || status=1
# Files from outside: every input at most 64 kB (the seeds are real saved files), no input may
# take ten seconds or allocate more than 64 MB at once. Each input takes milliseconds; the
# limit is wall-clock time, and on two loaded cores the sanitizer's allocator alone once stalled
# an input of 11 kB, read in 0.1 s on a quiet core, past a limit of one second.
timed "fuzz run: project and preset files (60 s)" fuzz_run project_file_fuzz "$repo_root/tests/fuzz/project-corpus" \
    -max_len=65536 -timeout=10 -malloc_limit_mb=64 -rss_limit_mb=1024 || status=1

exit $status
