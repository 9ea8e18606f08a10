// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ProcessorBase.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

class Playhead;
class TrackList;

// The project's scenes. For now it only takes the transport's start and stop requests, which
// the root processor's chain consumes once per block.
class SceneList : public ProcessorBase
{
public:
    SceneList (juce::ValueTree sceneListTree, juce::UndoManager& undoManager, Playhead& playhead, TrackList& trackList);
    ~SceneList() override;

    // Audio thread: consumes the transport's requests.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    TrackList& getTrackList() const noexcept { return trackList; }

    // Raised by the playhead on the message thread (transport started or stopped), cleared
    // by the audio thread in processBlock.
    std::atomic<bool> restartRequested { false };
    std::atomic<bool> stopRequested { false };

private:
    juce::ValueTree tree;
    juce::UndoManager& undoManager;
    Playhead& playhead;
    TrackList& trackList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SceneList)
};
