// SPDX-License-Identifier: GPL-3.0-or-later
// A clip list of its own on a project's track, driven block by block, and the clips and
// expectations its tests share.
#pragma once

#include "EngineTestSupport.h"

#include "engine/ClipList.h"
#include "model/MusicalTime.h"

#include <cmath>
#include <map>
#include <memory>
#include <vector>

using namespace EngineTest;

namespace
{
constexpr double loopLength = 3840.0;

// One bar in 4/4: notes 60 (0-480) and 64 (1920-2400).
inline juce::ValueTree makeClip (int launchQuantization = 0, int note = 60)
{
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, note), 480.0);
    notes.addEvent (juce::MidiMessage::noteOn (1, note + 4, (juce::uint8) 100), 1920.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, note + 4), 2400.0);
    auto clip = ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, loopLength, 0.0), ModelDefaults::createTimeSig(), 0);
    clip.setProperty (ModelIds::launchQuantization, launchQuantization, nullptr);
    return clip;
}

struct Out
{
    double sample; // absolute: sample of the block's first tick + offset
    int status;
    int note;
};

// A clip list of its own on the project's track, with the playhead advanced after each block
// as the root processor does.
struct Rig
{
    Rig (double rate, int size, int mode = 0)
        : numSamples (size)
    {
        project.prepare (rate, size);
        project.trackTree (0).setProperty (ModelIds::mode, mode, nullptr);
        list = std::make_unique<ClipList> (clipsTree, &project.undoManager, project.playhead, project.track (0), project.chores);
    }

    ~Rig() { list.reset(); }

    void startTransport()
    {
        project.root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::play, true, nullptr);
        list->requestRestart();
        block(); // renders the empty window [0, 0): launches made after it fall on the grid after its end
    }

    void stopTransport()
    {
        project.root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::play, false, nullptr);
        list->requestStop();
    }

    double samplesPerTick() const { return MusicalTime::ticksToSamples (1.0, project.playhead.getTempo()); }

    void block()
    {
        buffer.clear();
        midi.clear();
        const auto start = project.playhead.getWindowStart();
        list->processBlock (buffer, midi);
        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            if (m.isNoteOnOrOff())
                out.push_back ({ std::round (start * samplesPerTick()) + metadata.samplePosition,
                                 m.isNoteOn() ? 0x90 : 0x80,
                                 m.getNoteNumber() });
        }
        juce::MidiBuffer clock;
        project.playhead.processBlock (buffer, clock);
    }

    // Renders every block that starts before the tick.
    void runUntil (double tick)
    {
        while (project.playhead.getWindowStart() < tick)
            block();
    }

    // Launched while the transport stops: the clip joins the playing set at tick 0.
    void launchWhileStopped (int index)
    {
        clip (index).setProperty (ModelIds::launch, true, nullptr);
        block();
    }

    juce::ValueTree clip (int index) const { return clipsTree.getChild (index); }

    Project project { makeRoot ({ probeTrack() }) };
    juce::ValueTree clipsTree = ModelDefaults::createClipList();
    std::unique_ptr<ClipList> list;
    int numSamples;
    juce::AudioBuffer<float> buffer { 2, numSamples };
    juce::MidiBuffer midi;
    std::vector<Out> out;
};

// The notes that one clip started in sync at `from` and stopped at `to` plays.
inline std::vector<std::pair<double, std::pair<int, int>>> expectedNotes (double from, double to, int note = 60)
{
    const std::pair<double, std::pair<int, int>> pass[] = {
        { 0.0, { 0x90, note } }, { 480.0, { 0x80, note } }, { 1920.0, { 0x90, note + 4 } }, { 2400.0, { 0x80, note + 4 } }
    };
    std::vector<std::pair<double, std::pair<int, int>>> result;
    std::map<int, bool> sounding;
    for (double p = std::floor (from / loopLength) * loopLength; p < to; p += loopLength)
        for (const auto& e : pass)
        {
            const auto t = p + e.first;
            // A clip started in sync halfway through a note does not end the note it never
            // struck.
            if (t >= from && t < to && (e.second.first == 0x90 || sounding[e.second.second]))
            {
                result.push_back ({ t, e.second });
                sounding[e.second.second] = e.second.first == 0x90;
            }
        }
    // Notes still sounding at the stop are cut at its tick.
    for (const auto& [n, on] : sounding)
        if (on)
            result.push_back ({ to, { 0x80, n } });
    return result;
}

inline void expectOnTheirSamples (const Rig& rig, const std::vector<std::pair<double, std::pair<int, int>>>& expected)
{
    ASSERT_EQ (rig.out.size(), expected.size());
    std::vector<bool> used (expected.size(), false);
    const auto spt = rig.samplesPerTick();

    for (const auto& o : rig.out)
    {
        bool found = false;
        for (size_t i = 0; i < expected.size() && ! found; ++i)
        {
            // The nearest sample of the tick (either neighbour of an exact half).
            if (! used[i] && expected[i].second.first == o.status && expected[i].second.second == o.note
                && std::abs (o.sample - expected[i].first * spt) <= 0.5 + 1e-6)
                found = used[i] = true;
        }
        EXPECT_TRUE (found) << "unexpected " << std::hex << o.status << std::dec << " " << o.note << " at sample " << o.sample;
    }
}
} // namespace
