// SPDX-License-Identifier: GPL-3.0-or-later
#include "UnsavedChanges.h"

UnsavedChanges::UnsavedChanges (juce::UndoManager& um, int units)
    : undoManager (um), historyUnits (units), saved (position())
{
    undoManager.addChangeListener (this);
}

UnsavedChanges::~UnsavedChanges() { undoManager.removeChangeListener (this); }

UnsavedChanges::Position UnsavedChanges::position() const
{
    return { undoManager.getUndoDescriptions().size(),
             undoManager.canUndo() ? undoManager.getTimeOfUndoTransaction().toMilliseconds() : 0 };
}

void UnsavedChanges::noteHistorySize() const
{
    if (undoManager.getNumberOfUnitsTakenUpByStoredCommands() > historyUnits - historyUnits / 8)
        mayHaveDropped = true;
}

void UnsavedChanges::changeListenerCallback (juce::ChangeBroadcaster*) { noteHistorySize(); }

void UnsavedChanges::markSaved()
{
    undoManager.beginNewTransaction();
    saved = position();
    mayHaveDropped = false;
}

bool UnsavedChanges::hasChanges() const
{
    noteHistorySize();
    const auto now = position();
    if (! mayHaveDropped)
        return now.undoableSteps != saved.undoableSteps || now.lastStepBegan != saved.lastStepBegan;

    // Dropped steps move the save towards the start of the history, never away from it.
    if (saved.undoableSteps == 0)
        return true;
    return now.lastStepBegan != saved.lastStepBegan || now.undoableSteps > saved.undoableSteps;
}
