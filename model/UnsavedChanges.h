// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Whether the project has been edited since it was opened or last saved, as its undo history
// tells: every edit of the project's content is an undo step, while what only plays, shows or
// mirrors the project (transport, pages, selections, levels, the controller's state, the
// metronome switch) is written without one and is no change. An edit undone back to where the
// project was saved is no change either.
//
// The history drops its oldest steps when it grows past its limit, and it tells no one: a
// position counted from its start then no longer names the save. Once the history may have
// dropped steps, the save is found only by the moment its step began; a save made with no step
// before it is then lost for good, and the project reads as changed until it is saved again.
//
// Message thread only.
class UnsavedChanges : private juce::ChangeListener
{
public:
    // The framework's default limit of the history, in its units.
    static constexpr int defaultHistoryUnits = 30000;

    // historyUnits: the limit the undo manager was given.
    explicit UnsavedChanges (juce::UndoManager& undoManager, int historyUnits = defaultHistoryUnits);
    ~UnsavedChanges() override;

    // The project is now what its file holds (just opened or saved). Later edits begin a new undo
    // step, so that none joins the step the file already holds.
    void markSaved();

    bool hasChanges() const;

private:
    // Where the history stands: the steps that can be undone, and the moment the last of them
    // began (the history keeps no other name for a step; a step undone and replaced by another
    // begins later).
    struct Position
    {
        int undoableSteps = 0;
        juce::int64 lastStepBegan = 0;
    };
    Position position() const;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    // Latches mayHaveDropped when the history is near enough to its limit that the last step
    // may have pushed its oldest out: a step of up to an eighth of the limit (some fifty
    // property changes) leaves it that near when it does.
    void noteHistorySize() const;

    juce::UndoManager& undoManager;
    const int historyUnits;
    Position saved;
    // Since the save. Looked at whenever the history changes (the undo manager's change
    // message) and whenever the question is asked.
    mutable bool mayHaveDropped = false;

    JUCE_DECLARE_NON_COPYABLE (UnsavedChanges)
};
