// SPDX-License-Identifier: GPL-3.0-or-later
#include "Recorder.h"

#include "model/ModelIds.h"

Recorder::Recorder (juce::ValueTree recorderTree, juce::UndoManager* um, Playhead& ph, ClipList& clips)
    : tree (std::move (recorderTree)),
      record (tree, ModelIds::record, nullptr),
      waitForFirstNoteOn (tree, ModelIds::waitForFirstNoteOn, nullptr),
      undoManager (um),
      playhead (ph),
      clipList (clips)
{
}

Recorder::~Recorder() = default;

void Recorder::arm() {}

void Recorder::stop() {}

void Recorder::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
