// SPDX-License-Identifier: GPL-3.0-or-later
#include "UnsavedChanges.h"

UnsavedChanges::UnsavedChanges (juce::UndoManager& um) : undoManager (um)
{
    renumber();
    saved = currentStep();
    undoManager.addChangeListener (this);
}

UnsavedChanges::~UnsavedChanges()
{
    project.removeListener (this);
    undoManager.removeChangeListener (this);
}

void UnsavedChanges::watch (juce::ValueTree newProject)
{
    look (UnderWay::nothing);
    project.removeListener (this);
    project = std::move (newProject);
    project.addListener (this);
    // The history tells the listener added last first.
    undoManager.removeChangeListener (this);
    undoManager.addChangeListener (this);
}

UnsavedChanges::Look UnsavedChanges::lookNow (UnderWay underWay) const
{
    const int undoable = undoManager.getUndoDescriptions().size();
    return { underWay, undoable, undoable + undoManager.getRedoDescriptions().size(), undoManager.getNumActionsInCurrentTransaction() > 0 };
}

void UnsavedChanges::look (UnderWay underWay) const
{
    if (delivering)
        return;
    {
        const juce::ScopedValueSetter<bool> deliveringNow (delivering, true);
        undoManager.dispatchPendingMessages();
    }
    // Only the history's news (followed just now) moves its steps; whether an edit would
    // begin a new one can change without news.
    last.underWay = underWay;
    last.stepOpen = undoManager.getNumActionsInCurrentTransaction() > 0;
}

void UnsavedChanges::renumber() const
{
    const auto now = lookNow (UnderWay::nothing);
    steps.clear();
    for (int i = 0; i < now.total; ++i)
        steps.push_back (++lastNumber);
    beforeOldest = ++lastNumber;
    last = now;
}

void UnsavedChanges::followHistory() const
{
    const auto before = last;
    const auto after = lookNow (UnderWay::nothing);
    last = after;
    if (lost)
        return;

    // An edit puts its step on top, a new one unless it joined the open one, and lets the
    // redoable steps go; the history may then drop its oldest.
    if (before.underWay == UnderWay::edit && after.total == after.undoable)
    {
        const int onTop = before.stepOpen ? before.undoable : before.undoable + 1;
        const int dropped = onTop - after.undoable;
        if (dropped >= 0 && before.undoable <= (int) steps.size())
        {
            steps.resize ((size_t) before.undoable);
            if (! before.stepOpen)
                steps.push_back (++lastNumber);
            for (int i = 0; i < dropped; ++i)
            {
                beforeOldest = steps.front();
                steps.pop_front();
            }
            return;
        }
    }
    // Undo and redo only move between the steps.
    if (after.total == before.total && (int) steps.size() == after.total)
        return;
    // Cleared (a new or opened project): whatever the project is now, it is no step kept.
    if (after.total == 0)
    {
        steps.clear();
        beforeOldest = ++lastNumber;
        return;
    }
    lost = true;
}

UnsavedChanges::StepNumber UnsavedChanges::currentStep() const
{
    const auto undoable = (size_t) last.undoable;
    if (undoable > steps.size())
        return 0; // no step's number
    return undoable == 0 ? beforeOldest : steps[undoable - 1];
}

void UnsavedChanges::markSaved()
{
    look (UnderWay::nothing);
    undoManager.beginNewTransaction();
    if (lost || (int) steps.size() != last.total)
    {
        lost = false;
        renumber();
    }
    last.stepOpen = false;
    saved = currentStep();
}

bool UnsavedChanges::hasChanges() const
{
    look (UnderWay::nothing);
    return lost || currentStep() != saved;
}
