// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Whether the project has been edited since it was opened or last saved, as its undo history
// tells: every edit of the project's content is an undo step, while what only plays, shows or
// mirrors the project (transport, pages, selections, levels, the controller's state, the
// metronome switch) is written without one and is no change. An edit undone back to where the
// project was saved is no change either.
//
// Message thread only.
class UnsavedChanges
{
public:
    explicit UnsavedChanges (juce::UndoManager& undoManager);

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
        bool operator== (const Position& other) const
        {
            return undoableSteps == other.undoableSteps && lastStepBegan == other.lastStepBegan;
        }
    };
    Position position() const;

    juce::UndoManager& undoManager;
    Position saved;

    JUCE_DECLARE_NON_COPYABLE (UnsavedChanges)
};
