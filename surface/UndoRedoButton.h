// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

// Buttons 8 and 9 undo and redo the project's edits, on every page, and are lit while that
// is possible; both are dark and do nothing while recording. Message thread only.
class UndoRedoButton : public juce::ValueTree::Listener,
                       public juce::ChangeListener
{
public:
    UndoRedoButton (juce::ValueTree buttonList, juce::UndoManager& undoManager);
    ~UndoRedoButton() override;

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void updateColours();

private:
    RemoteButton undo, redo;
    juce::ValueTree playhead;
    juce::CachedValue<bool> record;
    juce::UndoManager& undoManager;

    JUCE_DECLARE_NON_COPYABLE (UndoRedoButton)
};
