// SPDX-License-Identifier: GPL-3.0-or-later
// A project whose first track records, driven block by block with the playhead, and the
// reading of a take's messages that the recorder's tests share.
#pragma once

#include "EngineTestSupport.h"

#include "engine/Recorder.h"

#include <ostream>
#include <vector>

using namespace EngineTest;

namespace
{
// At 120 bpm and 48 kHz a tick is 25 samples: a block of 4800 samples is 192 ticks.
constexpr int recordBlock = 4800;
constexpr double blockTicks = 192.0;
constexpr double bar44 = 3840.0;

struct RecorderRig
{
    RecorderRig()
    {
        project.prepare (sampleRate, recordBlock);
        project.trackTree (0).setProperty (ModelIds::arm, true, nullptr);
    }

    juce::ValueTree playheadTree() const { return project.root.getChildWithName (ModelIds::PLAYHEAD); }
    juce::ValueTree recorderTree() const { return project.trackTree (0).getChildWithName (ModelIds::RECORDER); }
    Recorder& recorder() const { return project.track (0).getRecorder(); }

    // One block of the root chain: the tracks, then the playhead, which sets the next window.
    void block (const juce::MidiBuffer& live = {})
    {
        project.render (live, recordBlock);
        juce::AudioBuffer<float> audio (2, recordBlock);
        juce::MidiBuffer out;
        project.playhead.processBlock (audio, out);
    }

    // Runs blocks until the window starts at the given tick (a multiple of blockTicks).
    void runUntilWindowStart (double tick)
    {
        for (int guard = 0; guard < 10000 && project.playhead.getWindowStart() < tick; ++guard)
            block();
        ASSERT_EQ (project.playhead.getWindowStart(), tick);
    }

    // Plays one message at a sample of the next block.
    void play (const juce::MidiMessage& message, int sample = 0) { block (single (message, sample)); }

    // The mirrors' earlier writes reach the tree first, as the flusher's timer has done by the
    // time a user presses a button.
    void setRecord (bool on)
    {
        AudioPropertyWrapperFlusher::flushNow();
        playheadTree().setProperty (ModelIds::record, on, nullptr);
    }

    bool playheadRecordInTree()
    {
        AudioPropertyWrapperFlusher::flushNow();
        return (bool) playheadTree()[ModelIds::record];
    }

    Project project { makeRoot ({ probeTrack() }) };
};

struct Message
{
    int byte1, byte2, byte3;
    double timestamp;
};

inline bool operator== (const Message& a, const Message& b)
{
    return a.byte1 == b.byte1 && a.byte2 == b.byte2 && a.byte3 == b.byte3 && a.timestamp == b.timestamp;
}

inline std::ostream& operator<< (std::ostream& os, const Message& m)
{
    return os << std::hex << "{" << m.byte1 << " " << m.byte2 << " " << m.byte3 << std::dec << " @" << m.timestamp << "}";
}

inline std::vector<Message> messagesOf (const juce::ValueTree& clip)
{
    std::vector<Message> result;
    for (const auto& m : clip.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP))
        result.push_back ({ (int) m[ModelIds::byte1], (int) m[ModelIds::byte2], (int) m[ModelIds::byte3], (double) m[ModelIds::timestamp] });
    return result;
}

inline double loopProperty (const juce::ValueTree& clip, const juce::Identifier& property)
{
    return clip.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP)[property];
}
} // namespace
