// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/UnsavedChanges.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct History
{
    juce::ValueTree root = ModelDefaults::createRoot();
    juce::ValueTree playhead = root.getChildWithName (ModelIds::PLAYHEAD);
    juce::UndoManager undo;
    UnsavedChanges changes { undo };

    History() { changes.watch (root); }

    // One edit as the editor makes it: its own undo step.
    void edit (int bpm)
    {
        undo.beginNewTransaction();
        playhead.setProperty (ModelIds::bpm, bpm, &undo);
    }
};
} // namespace

TEST (UnsavedChanges, EditsCountAndUndoingThemBackToTheSaveDoesNot)
{
    History h;
    EXPECT_FALSE (h.changes.hasChanges());

    // Writes without undo (transport, pages, levels, the controller) are no edits.
    h.playhead.setProperty (ModelIds::play, true, nullptr);
    h.root.setProperty (ModelIds::menu, 3, nullptr);
    EXPECT_FALSE (h.changes.hasChanges());

    h.edit (130);
    EXPECT_TRUE (h.changes.hasChanges());
    h.undo.undo();
    EXPECT_FALSE (h.changes.hasChanges());
    h.undo.redo();
    EXPECT_TRUE (h.changes.hasChanges());

    h.changes.markSaved();
    EXPECT_FALSE (h.changes.hasChanges());
    h.undo.undo();
    EXPECT_TRUE (h.changes.hasChanges()) << "the file holds the undone edit";
    h.undo.redo();
    EXPECT_FALSE (h.changes.hasChanges());

    // A write that would have joined the saved step begins its own.
    h.playhead.setProperty (ModelIds::bpm, 131, &h.undo);
    EXPECT_TRUE (h.changes.hasChanges());
    h.undo.undo();
    EXPECT_FALSE (h.changes.hasChanges());
    EXPECT_EQ ((int) h.playhead[ModelIds::bpm], 130);

    // Undone past the save and replaced by another edit within the same millisecond: the same
    // number of steps, not the same project.
    h.undo.undo();
    h.edit (140);
    EXPECT_TRUE (h.changes.hasChanges());

    // A history cleared with the project it belonged to (a new or opened project): saved again.
    h.undo.clearUndoHistory();
    h.changes.markSaved();
    EXPECT_FALSE (h.changes.hasChanges());
    h.edit (150);
    EXPECT_TRUE (h.changes.hasChanges());
}

namespace
{
// Each edit its own step, as the editor makes them, on a history with the framework's limits.
struct LongHistory
{
    juce::ValueTree root = ModelDefaults::createRoot();
    juce::ValueTree playhead = root.getChildWithName (ModelIds::PLAYHEAD);
    juce::UndoManager undo; // the framework's limits, as the application's
    UnsavedChanges changes { undo };

    LongHistory() { changes.watch (root); }

    int bpm() const { return (int) playhead[ModelIds::bpm]; }

    void edits (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            undo.beginNewTransaction();
            playhead.setProperty (ModelIds::bpm, 30 + (bpm() - 29) % 200, &undo);
        }
    }

    int undoAll()
    {
        int steps = 0;
        while (undo.undo())
            ++steps;
        return steps;
    }
};
} // namespace

TEST (UnsavedChanges, StepsTheHistoryDropsNeverReadAsUnchanged)
{
    // Opened, then more edits than the history keeps, undone as far as it goes: the project is
    // not what its file holds.
    {
        LongHistory h;
        h.changes.markSaved();
        h.edits (800);
        const auto kept = h.undoAll();
        ASSERT_LT (kept, 800) << "the history kept every step";
        EXPECT_NE (h.bpm(), 120);
        EXPECT_TRUE (h.changes.hasChanges()) << "undone to " << h.bpm() << " after " << kept << " undos";
        // Redone and undone again, and with one new edit at the oldest step left.
        h.undo.redo();
        EXPECT_TRUE (h.changes.hasChanges());
        h.undo.undo();
        h.edits (1);
        h.undo.undo();
        EXPECT_TRUE (h.changes.hasChanges());
    }

    // Saved in the middle of a long history whose older steps are then dropped: back at the
    // save by undo or redo it is unchanged, one step away it is changed.
    {
        LongHistory h;
        h.changes.markSaved();
        h.edits (300);
        h.edits (1);
        const auto savedBpm = h.bpm();
        h.changes.markSaved();
        h.edits (200);
        EXPECT_TRUE (h.changes.hasChanges());
        for (int i = 0; i < 200; ++i)
            h.undo.undo();
        EXPECT_EQ (h.bpm(), savedBpm);
        EXPECT_FALSE (h.changes.hasChanges()) << "back at the save";
        h.undo.undo();
        EXPECT_TRUE (h.changes.hasChanges());
        h.undo.redo();
        EXPECT_FALSE (h.changes.hasChanges()) << "redone to the save";
        h.undo.redo();
        EXPECT_TRUE (h.changes.hasChanges());
        // Far enough on that the saved step is dropped too: never unchanged again.
        h.edits (800);
        h.undoAll();
        EXPECT_TRUE (h.changes.hasChanges());
    }
}

// Steps made within one millisecond, then a save: the undone steps are told from the saved one.
TEST (UnsavedChanges, ASaveStraightAfterStepsMadeAtOnceIsFoundByItsStep)
{
    LongHistory h;
    h.changes.markSaved();
    h.edits (800);
    const auto savedBpm = h.bpm();
    h.changes.markSaved();
    EXPECT_FALSE (h.changes.hasChanges());
    for (int i = 0; i < 3; ++i)
        h.undo.undo();
    EXPECT_NE (h.bpm(), savedBpm);
    EXPECT_TRUE (h.changes.hasChanges()) << "three undos after the save";
    for (int i = 0; i < 3; ++i)
        h.undo.redo();
    EXPECT_FALSE (h.changes.hasChanges()) << "redone to the save";
    // Undone once and replaced at once by another edit: as many steps as at the save.
    h.undo.undo();
    h.edits (1);
    EXPECT_TRUE (h.changes.hasChanges());
    h.undo.undo();
    EXPECT_TRUE (h.changes.hasChanges());
}

// The history's news comes later, through the message loop, and other listeners write to the
// project as they hear it (the controller's undo and redo buttons light up): the steps are
// followed all the same.
TEST (UnsavedChanges, StepsAreFollowedWhateverElseWritesTheProject)
{
    History h;
    struct Lights : juce::ChangeListener
    {
        juce::ValueTree remote;
        int lit = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { remote.setProperty (ModelIds::remoteConnected, ++lit % 2 == 0, nullptr); }
    } lights;
    lights.remote = h.root;
    h.undo.addChangeListener (&lights);
    h.changes.watch (h.root); // as the main component does once a project's listeners are in place

    const auto meanwhile = [&]
    {
        h.playhead.setProperty (ModelIds::play, ! (bool) h.playhead[ModelIds::play], nullptr);
        TestSupport::pump (20);
    };
    h.edit (130);
    meanwhile();
    h.edit (131);
    meanwhile();
    h.changes.markSaved();
    meanwhile();
    EXPECT_FALSE (h.changes.hasChanges());
    h.undo.undo();
    meanwhile();
    EXPECT_TRUE (h.changes.hasChanges());
    h.undo.redo();
    meanwhile();
    EXPECT_FALSE (h.changes.hasChanges());
    h.undo.undo();
    h.edit (140);
    meanwhile();
    EXPECT_TRUE (h.changes.hasChanges());
    h.undo.undo();
    meanwhile();
    EXPECT_TRUE (h.changes.hasChanges());
    EXPECT_GT (lights.lit, 0);
    h.undo.removeChangeListener (&lights);
}
