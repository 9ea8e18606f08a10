# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the run and test scripts: builds, and starts/stops the display and audio servers.

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${TRELIN_JOBS:-$(nproc)}"

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$repo_root"
export CCACHE_NOHASHDIR=true

# The configuration of build/, the same for the run command, the test command's normal build and
# scripts/tsan.sh: whichever runs first, the others build on it, and what the run command builds
# is what the tests built and ran.
main_configuration=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELIN_QUICK_BUILD=ON)

# configure <build dir> <cmake args...>
configure() {
    local dir="$1"; shift
    cmake -S "$repo_root" -B "$dir" -G Ninja \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
}

# build <build dir> [targets...]
build() {
    local dir="$1"; shift
    if [ $# -gt 0 ]; then
        cmake --build "$dir" -j "$jobs" --target "$@"
    else
        cmake --build "$dir" -j "$jobs"
    fi
}

# build_configuration <build dir> <cmake args...>: configures and builds everything.
build_configuration() {
    local dir="$1"; shift
    configure "$dir" "$@" && build "$dir"
}

started_pids=()

stop_started() {
    local i
    for (( i=${#started_pids[@]}-1; i>=0; i-- )); do
        kill "${started_pids[$i]}" 2>/dev/null || true
        wait "${started_pids[$i]}" 2>/dev/null || true
    done
    started_pids=()
}

# A private X display with a window manager (JUCE needs one to set WM_STATE): twm, or the one
# named ("openbox": it reports its frame's size and places frames by the window's gravity, as
# the window managers of desktop users do). Exports DISPLAY; the window manager's process is
# $wm_pid.
start_display() {
    wm_name="${1:-twm}"
    # Xvfb picks a free display number itself and writes it once it takes connections: a number
    # chosen here could be taken by another display started at the same moment. Without
    # -noreset the server resets whenever its last client leaves, and a client that connects
    # during the reset (the window manager, just after the first one) is refused.
    local number_file
    number_file="$(mktemp /tmp/trelin-display-XXXXXX)"
    Xvfb -displayfd 3 -noreset -screen 0 1920x1080x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    local xvfb_pid=$!
    started_pids+=($xvfb_pid)
    local n=""
    for _ in $(seq 1 200); do
        if [ "$(wc -l <"$number_file")" -ge 1 ]; then n="$(head -n 1 "$number_file")"; break; fi
        if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
        sleep 0.05
    done
    rm -f "$number_file"
    if ! [[ "$n" =~ ^[0-9]+$ ]]; then
        echo "The virtual display did not start" >&2
        return 1
    fi
    export DISPLAY=":$n"
    local wm_log wm_rc=""
    wm_log="$(mktemp /tmp/trelin-wm-XXXXXX.log)"
    if [ "$wm_name" = openbox ]; then
        openbox --sm-disable >"$wm_log" 2>&1 &
    else
        # twm asks the user to place a window that is mapped before its position hints arrive (a
        # race a loaded machine loses now and then), and holds the server grabbed until a click
        # that never comes: every client of the display then hangs. Placed at random, it never asks.
        wm_rc="$(mktemp /tmp/trelin-twmrc-XXXXXX)"
        { cat /etc/X11/twm/system.twmrc 2>/dev/null; echo RandomPlacement; } >"$wm_rc"
        # twm under a UTF-8 locale without X's bitmap fonts cannot open its fontset and exits
        # at once, leaving the display without a window manager.
        LC_ALL=C twm -f "$wm_rc" >"$wm_log" 2>&1 &
    fi
    wm_pid=$!
    started_pids+=($wm_pid)
    for _ in $(seq 1 100); do
        if window_manager_running; then break; fi
        sleep 0.1
    done
    # A window manager that fails at start may hold the display for a moment before it exits.
    sleep 0.5
    if ! window_manager_running; then
        echo "The window manager ($wm_name) did not keep running on $DISPLAY:" >&2
        cat "$wm_log" >&2
        rm -f "$wm_log" $wm_rc
        return 1
    fi
    rm -f "$wm_log" $wm_rc
    start_settings_manager
}

# An XSETTINGS manager that names a theme and a scale: without one, every copy of the framework
# (the application's and each plugin's own) forks a settings command when it first makes its
# desktop object, and a plugin's copy makes it late, while other threads run; under
# AddressSanitizer such a child can wait forever for a lock of the allocator.
start_settings_manager() {
    local conf log
    conf="$(mktemp /tmp/trelin-xsettings-XXXXXX)"
    log="$(mktemp /tmp/trelin-xsettings-XXXXXX.log)"
    printf 'Net/ThemeName "Adwaita"\nGdk/WindowScalingFactor 1\n' >"$conf"
    xsettingsd -c "$conf" >"$log" 2>&1 &
    started_pids+=($!)
    for _ in $(seq 1 100); do
        if grep -q "Took ownership" "$log"; then break; fi
        sleep 0.1
    done
    if ! grep -q "Took ownership" "$log"; then
        echo "The settings manager (xsettingsd) did not start on $DISPLAY:" >&2
        cat "$log" >&2
        rm -f "$conf" "$log"
        return 1
    fi
    rm -f "$conf" "$log"
}

# True while the window manager started by start_display runs and holds the display (only
# a window manager selects SubstructureRedirect on the root window).
window_manager_running() {
    [ -n "${wm_pid:-}" ] && kill -0 "$wm_pid" 2>/dev/null &&
        [[ "$(xwininfo -root -events 2>/dev/null)" == *SubstructureRedirect* ]]
}

# Fails loudly if the window manager is gone (of every desk, if desks were started): tests of
# windows would run without one.
require_window_manager() {
    local i display_name
    if [ ${#desk_wm_pids[@]} -eq 0 ]; then
        if ! window_manager_running; then
            echo "The window manager (${wm_name:-twm}) on $DISPLAY is no longer running" >&2
            return 1
        fi
        return 0
    fi
    for i in "${!desk_wm_pids[@]}"; do
        display_name="TRELIN_DESK_${i}_DISPLAY"
        if ! DISPLAY="${!display_name}" wm_pid="${desk_wm_pids[$i]}" window_manager_running; then
            echo "The window manager (${wm_name:-twm}) on ${!display_name} is no longer running" >&2
            return 1
        fi
    done
}

# start_desks <count> <spec file>: as many desks, each a display with its window manager, named
# for the tests (TRELIN_DESK_<n>_DISPLAY), and the CTest resource file that hands them out:
# tests of windows take one each, so that as many of them run at once without taking each
# other's focus and clicks. They share one JACK server (a machine takes only a few at once).
# DISPLAY is left at desk 0's, for the tests that take none.
desk_wm_pids=()
start_desks() {
    local count="$1" spec="$2" i list=""
    for (( i=count-1; i>=0; i-- )); do
        start_display || return 1
        export "TRELIN_DESK_${i}_DISPLAY=$DISPLAY"
        desk_wm_pids[$i]=$wm_pid
        list="{ \"id\": \"$i\", \"slots\": 1 }${list:+, $list}"
    done
    printf '{ "version": { "major": 1, "minor": 0 }, "local": [ { "desks": [ %s ] } ] }\n' "$list" >"$spec"
    start_jack
}

# take_desk: in a script that CTest gave a desk, points DISPLAY at it (as
# tests/support/TestMain.cpp does for the test binaries).
take_desk() {
    local given="${CTEST_RESOURCE_GROUP_0_DESKS:-}" id display_name
    [ -n "$given" ] || return 0
    id="${given#id:}"; id="${id%%,*}"
    display_name="TRELIN_DESK_${id}_DISPLAY"
    if [ -z "${!display_name:-}" ]; then
        [ "$id" = 0 ] && return 0
        echo "CTest gave desk $id, which the test command did not name" >&2
        return 1
    fi
    export DISPLAY="${!display_name}"
    unset CTEST_RESOURCE_GROUP_0_DESKS
}

# True if the machine has a sound card that ALSA can play into.
has_sound_card() {
    compgen -G "/dev/snd/pcmC*" >/dev/null
}

# A JACK server with the dummy backend under a private name.
start_jack() {
    export JACK_DEFAULT_SERVER="trelin-$$"
    local log
    log="$(mktemp /tmp/trelin-jackd-XXXXXX.log)"
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$log" 2>&1 &
    local jackd_pid=$!
    started_pids+=($jackd_pid)
    for _ in $(seq 1 100); do
        if jack_lsp >/dev/null 2>&1; then rm -f "$log"; return 0; fi
        kill -0 "$jackd_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "JACK server did not start:" >&2
    cat "$log" >&2
    rm -f "$log"
    return 1
}

# Sets tsan_run to what ThreadSanitizer binaries must be started under: nothing, or, on a
# kernel whose address-space randomisation leaves ThreadSanitizer no room ("unexpected memory
# mapping"), setarch -R, which turns the randomisation off for the process and its children.
tsan_launcher() {
    local probe
    probe="$(mktemp -d /tmp/trelin-tsan-probe-XXXXXX)"
    echo 'int main() { return 0; }' >"$probe/probe.cpp"
    tsan_run=()
    if ! g++ -fsanitize=thread "$probe/probe.cpp" -o "$probe/probe"; then
        rm -rf "$probe"
        return 1
    fi
    if ! "$probe/probe" 2>"$probe/log"; then
        if setarch "$(uname -m)" -R "$probe/probe" 2>/dev/null; then
            tsan_run=(setarch "$(uname -m)" -R)
        else
            cat "$probe/log" >&2
            rm -rf "$probe"
            return 1
        fi
    fi
    rm -rf "$probe"
}

# Under ThreadSanitizer: the engine tests that run an audio thread against the message thread
# (and the MIDI sender's two producers against its sending thread),
# and the note-balance and timing tests of the clips.
tsan_test_pattern='^(ThreadHandOver\.|DeviceRun\.|MidiSender\.|NoteBalance\.|ClipList\.LaunchesStopsAndLoopWraps|ClipList\.AudioThread|TransportStop\.|Recorder\.TakesStayWhole|SteadyStateAllocation\.|PluginSwapOnDevice\.)'

# tsan_build <fixture plugin dir>: builds only the engine test binary with ThreadSanitizer in a
# build directory of its own (the fixture plugins come from another build).
tsan_dir="$repo_root/build-tsan"
tsan_build() {
    tsan_launcher || return 1
    configure "$tsan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELIN_SANITIZE=thread -DTRELIN_QUICK_BUILD=ON -DTRELIN_BUILD_FIXTURES=OFF \
        -DTRELIN_BUILD_BENCHMARKS=OFF -DTRELIN_FIXTURE_DIR="$1" || return 1
    # The build lists the binary's tests by running it.
    "${tsan_run[@]}" cmake --build "$tsan_dir" -j "$jobs" --target engine_tests
}

# tsan_suite: runs the thread tests of the ThreadSanitizer build; the display and the JACK
# server are the caller's.
tsan_suite() {
    "${tsan_run[@]}" ctest --test-dir "$tsan_dir" -j "$jobs" --output-on-failure -R "$tsan_test_pattern"
}

# Every process the test command starts carries this mark in its environment, so that one
# left running at the end (a test's forked child whose parent is gone) can be found and named.
# The display and audio servers are started before the mark is set and stopped by process id.
mark_processes() {
    export TRELIN_TEST_RUN="$$-$(date +%s%N)"
}

# leftover_processes: prints "pid command line" of every marked process still running, other
# than this shell and the subshell that looks.
leftover_processes() {
    local environ pid ppid
    for environ in $(grep -lzxF "TRELIN_TEST_RUN=$TRELIN_TEST_RUN" /proc/[0-9]*/environ 2>/dev/null); do
        pid="${environ#/proc/}"; pid="${pid%/environ}"
        ppid="$(awk '{print $4}' "/proc/$pid/stat" 2>/dev/null)" || continue
        if [ "$pid" = "$$" ] || [ "$pid" = "$BASHPID" ] || [ "$ppid" = "$BASHPID" ] || [ -z "$ppid" ]; then
            continue
        fi
        echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    done
}

# check_leftover_processes: fails, naming them, if marked processes outlive the run (a moment
# is allowed for processes that are just ending); then stops them by process id.
check_leftover_processes() {
    [ -n "${TRELIN_TEST_RUN:-}" ] || return 0
    local left="" pid
    for _ in $(seq 1 20); do
        left="$(leftover_processes)"
        [ -z "$left" ] && return 0
        sleep 0.1
    done
    echo "Processes started by the test command are still running:" >&2
    sed 's/^/  /' <<<"$left" >&2
    while read -r pid _; do kill -9 "$pid" 2>/dev/null || true; done <<<"$left"
    return 1
}
