// SPDX-License-Identifier: GPL-3.0-or-later
#include "UnsavedChanges.h"

UnsavedChanges::UnsavedChanges (juce::UndoManager& um) : undoManager (um), saved (position()) {}

UnsavedChanges::Position UnsavedChanges::position() const
{
    return { undoManager.getUndoDescriptions().size(),
             undoManager.canUndo() ? undoManager.getTimeOfUndoTransaction().toMilliseconds() : 0 };
}

void UnsavedChanges::markSaved()
{
    undoManager.beginNewTransaction();
    saved = position();
}

bool UnsavedChanges::hasChanges() const
{
    return ! (position() == saved);
}
