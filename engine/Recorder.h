// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AudioPropertyWrapper.h"
#include "model/ProcessorBase.h"

#include <juce_data_structures/juce_data_structures.h>

class ClipList;
class Playhead;

// Records a track's incoming MIDI into a new clip. Stand-in until recording is built: it keeps
// the two flags that the transport reads, and arming and stopping record nothing.
class Recorder : public ProcessorBase
{
public:
    Recorder (juce::ValueTree recorderTree, juce::UndoManager* undoManager, Playhead& playhead, ClipList& clipList);
    ~Recorder() override;

    // Message thread, called by the playhead when PLAYHEAD record turns on and off.
    void arm();
    void stop();

    // Audio thread: leaves the track's buffers unchanged.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    // Either thread.
    bool isRecording() const noexcept { return record.get(); }
    bool isWaitingForFirstNoteOn() const noexcept { return waitForFirstNoteOn.get(); }

private:
    juce::ValueTree tree;
    // Set by the audio thread (recording start and end) and the message thread (arm).
    AudioPropertyWrapper<bool> record;
    AudioPropertyWrapper<bool> waitForFirstNoteOn;
    juce::UndoManager* undoManager;
    Playhead& playhead;
    ClipList& clipList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Recorder)
};
