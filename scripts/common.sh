# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the run and test scripts: builds, and starts/stops the display and audio servers.

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${TRELIN_JOBS:-$(nproc)}"

export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$repo_root"
export CCACHE_NOHASHDIR=true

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

started_pids=()

stop_started() {
    local i
    for (( i=${#started_pids[@]}-1; i>=0; i-- )); do
        kill "${started_pids[$i]}" 2>/dev/null || true
        wait "${started_pids[$i]}" 2>/dev/null || true
    done
    started_pids=()
}

# A private X display with a window manager (JUCE needs one to set WM_STATE).
start_display() {
    local n
    for n in $(seq 90 140); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then break; fi
    done
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    started_pids+=($!)
    export DISPLAY=":$n"
    for _ in $(seq 1 100); do
        if xdpyinfo >/dev/null 2>&1; then break; fi
        sleep 0.1
    done
    twm >/dev/null 2>&1 &
    started_pids+=($!)
    sleep 0.5
}

# A JACK server with the dummy backend under a private name.
start_jack() {
    export JACK_DEFAULT_SERVER="trelin-$$"
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >/dev/null 2>&1 &
    started_pids+=($!)
    for _ in $(seq 1 100); do
        if jack_lsp >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    echo "JACK server did not start" >&2
    return 1
}
