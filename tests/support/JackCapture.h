// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

// A JACK client of the test that records the peak of what this process's audio device plays,
// and on request the samples of its left channel: it connects its two inputs to the outputs of
// the JUCE client that belongs to this process (other test processes may run their own on the
// same server).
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

    // Records the left channel from the next JACK cycle on, up to the given number of samples
    // (reserved here). Ignored while a recording runs.
    void startRecording (int maxSamples);
    // Records from the first JACK cycle in which startsHere, asked on JACK's thread at the
    // start of each cycle, returns true: a point of the music, where the test's thread could
    // see it only late on a loaded machine. startsHere must not block.
    void startRecordingWhen (int maxSamples, std::function<bool()> startsHere);
    // Ends the recording once JACK's thread has left it (at most a second), and returns it.
    std::vector<float> stopRecording();
    int recordedSamples() const noexcept { return numRecorded.load(); }
    double sampleRate() const;

    // The server's reports of a late cycle (an xrun) so far: a recording that spans one may
    // miss or repeat some of the audio.
    int xruns() const noexcept { return xrunCount.load(); }

    // The MIDI notes (36 to 96) heard in the samples, in the order they were first heard: those
    // that are the strongest in at least the given number of the recording's non-silent frames
    // of 4096 samples. One synth voice per note at a time gives the notes played (a note's
    // overtones lie well below its fundamental).
    static std::vector<int> notesHeard (const std::vector<float>& samples, double sampleRate, int minFrames = 3);

private:
    static int process (jack_nframes_t frames, void* self);
    static int xrun (void* self);

    jack_client_t* client = nullptr;
    std::array<jack_port_t*, 2> inputs {};
    // Written by JACK's process thread, read by the test.
    std::array<std::atomic<float>, 2> peaks {};
    std::atomic<int> cycleCount { 0 };
    // Written by JACK's notification thread, read by the test.
    std::atomic<int> xrunCount { 0 };

    // The recording: sized by the test's thread while idle, written by JACK's thread while
    // recording, read by the test's thread once idle again. The test's thread moves idle to
    // waiting or recording, and either of those to stopping; JACK's thread moves waiting to
    // recording when startsHere says so, and stopping to idle at the start of a cycle, after
    // which it touches the samples no more. numRecorded is written by JACK's thread and read by
    // the test's at any time. startsHere is set by the test's thread while idle and called by
    // JACK's thread while waiting.
    enum State { idle, waiting, recording, stopping };
    std::atomic<int> state { idle };
    std::function<bool()> startsHere;
    std::vector<float> samples;
    std::atomic<int> numRecorded { 0 };
};
