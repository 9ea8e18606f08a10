// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/HangingNotes.h"
#include "engine/MidiMessageLoop.h"
#include "engine/Quantizer.h"
#include "model/AudioPropertyWrapper.h"
#include "model/ElementModels.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

class ClipLauncher;
class Playhead;

// Plays one clip: places its loop at absolute ticks, quantises it and renders the part that
// falls into each block, looping at the "END" marker. The clip list decides when it starts
// and stops.
class ClipPlayer : public juce::ValueTree::Listener
{
public:
    ClipPlayer (juce::ValueTree clipTree, Playhead& playhead, ClipLauncher& launcher);
    ~ClipPlayer() override;

    // Message thread: a QUANTIZER change asks for a requantise at the next render.
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;

    // Audio thread. blockStart is the first tick of the block being rendered: sample offsets
    // are measured from it.
    void start (double tick, bool sync);
    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double from, double to, double blockStart);
    void stop (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double tick, double blockStart);
    void flushHangingNotes (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double tick, double blockStart);

    // Either thread (atomics).
    bool isPlaying() const noexcept { return play.get(); }
    void setNotPlaying() noexcept { play.set (false); }
    double getStartTicks() const noexcept { return startTicks.get(); }
    double getSyncTicks() const noexcept { return syncTicks.get(); }
    double getLoopLength() const noexcept { return loop.endTicks.get(); }
    int getNumHangingNotes() const noexcept { return hangingNotes.size(); }

private:
    juce::ValueTree tree;
    MidiMessageLoop loop;
    TimeSig timeSig;
    // Written by the audio thread, flushed into the tree by the message thread.
    AudioPropertyWrapper<bool> play;
    AudioPropertyWrapper<double> startTicks;
    AudioPropertyWrapper<double> syncTicks;
    Quantizer quantizer;
    // Set by the message thread (QUANTIZER changed), tested and cleared by the audio thread.
    std::atomic<bool> requantise { false };
    Playhead& playhead;
    // Audio thread only.
    juce::MidiMessageSequence sequence;
    HangingNotes hangingNotes;
    ClipLauncher& launcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipPlayer)
};
