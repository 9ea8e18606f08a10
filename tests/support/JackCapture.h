// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <jack/jack.h>

#include <array>
#include <atomic>

// A JACK client of the test that records the peak of what this process's audio device plays:
// it connects its two inputs to the outputs of the JUCE client that belongs to this process
// (other test processes may run their own on the same server).
class JackCapture
{
public:
    JackCapture();
    ~JackCapture();

    bool isOpen() const noexcept { return client != nullptr; }

    // Connects to this process's device outputs; false when none are found.
    bool connectToThisProcess();

    // The number of JACK cycles seen so far (JACK's thread counts them).
    int cycles() const noexcept { return cycleCount.load(); }

    // Peaks since the last reset, per channel.
    float peak (int channel) const noexcept { return peaks[(size_t) channel].load(); }
    void resetPeaks() noexcept;

private:
    static int process (jack_nframes_t frames, void* self);

    jack_client_t* client = nullptr;
    std::array<jack_port_t*, 2> inputs {};
    // Written by JACK's process thread, read by the test.
    std::array<std::atomic<float>, 2> peaks {};
    std::atomic<int> cycleCount { 0 };
};
