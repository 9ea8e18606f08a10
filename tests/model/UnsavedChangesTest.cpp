// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/UnsavedChanges.h"

#include <gtest/gtest.h>

namespace
{
struct History
{
    juce::ValueTree root = ModelDefaults::createRoot();
    juce::ValueTree playhead = root.getChildWithName (ModelIds::PLAYHEAD);
    juce::UndoManager undo;
    UnsavedChanges changes { undo };

    // One edit as the editor makes it: its own undo step.
    void edit (int bpm)
    {
        undo.beginNewTransaction();
        playhead.setProperty (ModelIds::bpm, bpm, &undo);
    }

    // The history tells steps apart by the moment they began, to the millisecond.
    static void nextMillisecond()
    {
        const auto now = juce::Time::currentTimeMillis();
        while (juce::Time::currentTimeMillis() == now) {}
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

    // Undone past the save and replaced by another edit: the same number of steps, not the same project.
    History::nextMillisecond();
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
