// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AtomicWrapper.h"
#include "model/AudioPropertyWrapper.h"

#include <juce_data_structures/juce_data_structures.h>

class ClipList;
class Playhead;

// A recorded MIDI loop of a track. Stand-in until clip playback is built: it reads the clip's
// play flag and loop markers only.
class Clip : public juce::ValueTree::Listener
{
public:
    Clip (juce::ValueTree clipTree, juce::UndoManager* undoManager, Playhead& playhead, ClipList* clipList);
    ~Clip() override;

    // Either thread.
    bool isPlaying() const noexcept { return play.get(); }
    double getLoopLength() const noexcept { return endTicks.get(); }
    double getSyncTicks() const noexcept { return syncTicks.get(); }

    const juce::ValueTree& getTree() const noexcept { return tree; }
    bool operator== (const Clip& other) const noexcept { return tree == other.tree; }

private:
    juce::ValueTree tree;
    // Written by the audio thread (player) and the message thread (tree), read by both.
    AudioPropertyWrapper<bool> play;
    AudioPropertyWrapper<double> syncTicks;
    // Written by the message thread (tree), read by the audio thread.
    juce::CachedValue<AtomicWrapper<double>> endTicks;
    ClipList* clipList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Clip)
};
