// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Clip.h"
#include "model/ProcessorBase.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>
#include <vector>

class Playhead;
class Track;

// The clip engine of one track. Stand-in until clip launching is built: it keeps no clips,
// takes the transport's requests and adds nothing to the track's MIDI.
class ClipList : public ProcessorBase,
                 public juce::ValueTree::Listener
{
public:
    ClipList (juce::ValueTree clipListTree, juce::UndoManager* undoManager, Playhead& playhead, Track& track);
    ~ClipList() override;

    // Audio thread.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    Track& getTrack() const noexcept { return track; }
    // Audio thread (or the message thread while no block runs).
    int getNumClips() const noexcept { return (int) clips.size(); }
    Clip* getClip (int index) const noexcept;

    // Raised by the playhead on the message thread (transport started or stopped), cleared
    // by the audio thread.
    std::atomic<bool> restartRequested { false };
    std::atomic<bool> stopRequested { false };

private:
    juce::ValueTree tree;
    juce::UndoManager* undoManager;
    Playhead& playhead;
    Track& track;
    // Never changed yet: read by the audio thread (the track list's questions).
    std::vector<std::unique_ptr<Clip>> clips;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipList)
};
