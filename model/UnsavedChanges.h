// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <deque>

// Whether the project has been edited since it was opened or last saved, as its undo history
// tells: every edit of the project's content is an undo step, while what only plays, shows or
// mirrors the project (transport, pages, selections, levels, the controller's state, the
// metronome switch) is written without one and is no change. An edit undone back to where the
// project was saved is no change either.
//
// The history names its steps by nothing that lasts: their places move when it drops its oldest
// steps (which it does unseen once it grows past its limit), and the moments they began, to the
// millisecond, are shared by steps made together. So each step is given a number of its own as
// the history makes it, and the save is found by the number of the step the file holds.
//
// The history tells its listeners of its changes only later, so this looks at it as every edit
// of the project begins (it listens to the project's tree), and has the history's pending news
// delivered there and then: each step made, undone, redone or dropped is followed one at a time.
// What it cannot follow (a change of the history with no edit of the project behind it) reads
// as changed until the next save.
//
// Message thread only.
class UnsavedChanges : private juce::ChangeListener, private juce::ValueTree::Listener
{
public:
    explicit UnsavedChanges (juce::UndoManager& undoManager);
    ~UnsavedChanges() override;

    // The project whose edits the history holds, again at every project switch, once the
    // project's other listeners of the history are in place: the history's news must reach
    // this before any of them, which may write to the project as they hear it.
    void watch (juce::ValueTree project);

    // The project is now what its file holds (just opened or saved). Later edits begin a new undo
    // step, so that none joins the step the file already holds.
    void markSaved();

    bool hasChanges() const;

private:
    using StepNumber = juce::uint64;

    // What was under way when the history was last looked at, and where it stood.
    enum class UnderWay
    {
        nothing,
        edit, // the project changing outside an undo or redo: perhaps an edit making its step
        undoOrRedo
    };
    struct Look
    {
        UnderWay underWay = UnderWay::nothing;
        int undoable = 0, total = 0;
        bool stepOpen = false; // an edit now would join the last step rather than begin one
    };

    void look (UnderWay) const;
    Look lookNow (UnderWay) const;
    // Follows what the history did since the last look, as that look found it.
    void followHistory() const;
    void renumber() const;
    StepNumber currentStep() const;

    void changeListenerCallback (juce::ChangeBroadcaster*) override { followHistory(); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { lookAtEdit(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { lookAtEdit(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { lookAtEdit(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { lookAtEdit(); }
    void lookAtEdit() const { look (undoManager.isPerformingUndoRedo() ? UnderWay::undoOrRedo : UnderWay::edit); }

    juce::UndoManager& undoManager;
    juce::ValueTree project;
    // One number per step the history holds, oldest first, the undoable ones then the redoable.
    mutable std::deque<StepNumber> steps;
    // The project as it was before the oldest step kept (the start, or the last dropped step).
    mutable StepNumber beforeOldest = 0;
    mutable StepNumber lastNumber = 0;
    mutable StepNumber saved = 0;
    // The history changed in a way that could not be followed.
    mutable bool lost = false;
    mutable Look last;
    // While this has the history's news delivered: other listeners' writes then are not looks.
    mutable bool delivering = false;

    JUCE_DECLARE_NON_COPYABLE (UnsavedChanges)
};
