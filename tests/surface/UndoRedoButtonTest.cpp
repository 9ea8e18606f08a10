// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ColourConverter.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "surface/UndoRedoButton.h"

#include <gtest/gtest.h>

namespace
{
using colourPalette::black;

// Fixture for the undo (button 8) and redo (button 9) buttons. The UndoRedoButton under test
// watches the remote's button list and acts through the fixture's undo manager.
struct UndoRedoButtonTest : public ::testing::Test
{
    juce::ValueTree root { ModelDefaults::createRoot() };
    juce::ValueTree playhead { root.getChildWithName (ModelIds::PLAYHEAD) };
    juce::ValueTree buttonList { root.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::BUTTON_LIST) };
    juce::UndoManager undoManager;
    // Declared after undoManager and buttonList so that both exist when the button is constructed.
    UndoRedoButton button { buttonList, undoManager };

    juce::Colour colour (int b) const { return juce::VariantConverter<juce::Colour>::fromVar (buttonList.getChild (b)[ModelIds::colour]); }

    // Writes down true and then false without the undo manager, so the press itself is never
    // recorded. Dispatching afterwards delivers the undo manager's change broadcast at once, so
    // the colours are up to date before the test checks them.
    void press (int b)
    {
        buttonList.getChild (b).setProperty (ModelIds::down, true, nullptr);
        buttonList.getChild (b).setProperty (ModelIds::down, false, nullptr);
        undoManager.dispatchPendingMessages();
    }

    // A new transaction each time makes every tempo edit its own undo step. The playhead starts at
    // 120 bpm, as the undo tests show.
    void edit (int bpm)
    {
        undoManager.beginNewTransaction();
        playhead.setProperty (ModelIds::bpm, bpm, &undoManager);
        undoManager.dispatchPendingMessages();
    }

    int bpm() const { return playhead[ModelIds::bpm]; }
};
} // namespace

TEST_F (UndoRedoButtonTest, DarkWithNothingToUndoOrRedo)
{
    EXPECT_EQ (colour (8), black);
    EXPECT_EQ (colour (9), black);
}

TEST_F (UndoRedoButtonTest, UndoAndRedoTheLastEditsAndShowWhatIsPossible)
{
    // Trace: 120 → 130 → 140. Undo gives 130 and then 120, and a third undo does nothing. One redo
    // gives 130, and two more give 140, the second of them finding nothing left to redo.
    edit (130);
    edit (140);
    EXPECT_EQ (colour (8), colourPalette::offWhite);
    EXPECT_EQ (colour (9), black);

    press (8);
    EXPECT_EQ (bpm(), 130);
    EXPECT_EQ (colour (8), colourPalette::offWhite);
    EXPECT_EQ (colour (9), colourPalette::offWhite);

    press (8);
    EXPECT_EQ (bpm(), 120);
    EXPECT_EQ (colour (8), black);

    press (8); // nothing left
    EXPECT_EQ (bpm(), 120);

    press (9);
    EXPECT_EQ (bpm(), 130);
    EXPECT_EQ (colour (8), colourPalette::offWhite);

    press (9);
    press (9);
    EXPECT_EQ (bpm(), 140);
    EXPECT_EQ (colour (9), black);
}

TEST_F (UndoRedoButtonTest, ReleasesDoNothing)
{
    edit (130);
    // The undo happens on the down edge alone, taking 130 back to 120. The release that follows
    // neither undoes nor redoes anything.
    buttonList.getChild (8).setProperty (ModelIds::down, true, nullptr);
    EXPECT_EQ (bpm(), 120);
    buttonList.getChild (8).setProperty (ModelIds::down, false, nullptr);
    EXPECT_EQ (bpm(), 120);
}

TEST_F (UndoRedoButtonTest, WhileRecordingBothAreDarkAndDoNothing)
{
    edit (130);
    edit (140);
    press (8);

    // While recording, both buttons go dark and presses change nothing. Once recording stops, both
    // light again, since one undo and one redo are available at that point.
    playhead.setProperty (ModelIds::record, true, nullptr);
    EXPECT_EQ (colour (8), black);
    EXPECT_EQ (colour (9), black);

    press (8);
    press (9);
    EXPECT_EQ (bpm(), 130);

    playhead.setProperty (ModelIds::record, false, nullptr);
    EXPECT_EQ (colour (8), colourPalette::offWhite);
    EXPECT_EQ (colour (9), colourPalette::offWhite);
}

TEST_F (UndoRedoButtonTest, OnlyTheUndoManagersNotificationsRecolour)
{
    edit (130);
    // The colour is forced to black first, so that any repaint shows up. A notification from
    // another broadcaster leaves it black; only one from undoManager recolours it.
    buttonList.getChild (8).setProperty (ModelIds::colour, juce::VariantConverter<juce::Colour>::toVar (black), nullptr);
    juce::ChangeBroadcaster other;
    button.changeListenerCallback (&other);
    EXPECT_EQ (colour (8), black);
    button.changeListenerCallback (&undoManager);
    EXPECT_EQ (colour (8), colourPalette::offWhite);
}
