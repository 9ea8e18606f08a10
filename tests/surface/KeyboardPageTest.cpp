// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageTestBase.h"

#include "model/Constants.h"
#include "surface/KeyboardPage.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
struct KeyboardPageTest : public ::testing::Test,
                          public PageTestBase
{
    KeyboardMenu* menu = nullptr;

    // Builds the page and keeps a pointer to its menu; the pointer is replaced on each rebuild.
    void build() { menu = &PageTestBase::build<KeyboardMenu> (Page::keyboard, makeKeyboardPage); }

    juce::ValueTree addTrack (const juce::String& plugin, const juce::String& preset, bool armed)
    {
        // The track is created with only the plugin name and format; the callers set the preset
        // and arm.
        auto track = ModelDefaults::createTrack (plugin, "VST3");
        track.setProperty (ModelIds::presetName, preset, nullptr);
        track.setProperty (ModelIds::arm, armed, nullptr);
        trackList.appendChild (track, nullptr);
        return track;
    }
    static juce::ValueTree macro (const juce::ValueTree& track, int i) { return track.getChildWithName (ModelIds::MACRO_LIST).getChild (i); }
};
} // namespace

TEST (KeyboardPageColours, MacroColour)
{
    // Pins the colour at both ends of the range and at one value between them.
    EXPECT_EQ (TrackMacroKnob::colourFor (0).getARGB(), 0xff000000u);
    EXPECT_EQ (TrackMacroKnob::colourFor (100).getARGB(), 0xff00a4dau);
    EXPECT_EQ (TrackMacroKnob::colourFor (57).getARGB(), 0xff005d7cu);
}

TEST_F (KeyboardPageTest, OctaveButtonsShiftWithinTheirBoundsAsOneStepEach)
{
    struct Case
    {
        const char* what;
        int octave, lowest, button, expectedOctave, undoSteps;
        juce::Colour down, up;
    };
    const auto peach = colourPalette::peach, black = colourPalette::black;
    // lowest is the layout's lowest note handed to layNotes. The last two cases move the layout to
    // the bounds: a lowest note of 11 darkens button 6, and with a lowest note of 60 the test
    // expects the highest pad above 115, which darkens button 7.
    const Case cases[] {
        { "down at octave 0 does nothing", 0, 24, 6, 0, 0, black, peach },
        { "up at octave 2", 2, 24, 7, 3, 1, peach, peach },
        { "down at octave 2", 2, 24, 6, 1, 1, peach, peach },
        { "up at octave 6 does nothing", 6, 24, 7, 6, 0, peach, black },
        { "the layout's lowest pad below 12 darkens button 6", 3, 11, 6, 2, 1, black, peach },
        { "the highest pad above 115 darkens button 7", 3, 60, 7, 4, 1, peach, black },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Pages are reset and the undo history cleared, so each case builds fresh buttons and
        // starts its undo check empty.
        pages.reset();
        undoManager.clearUndoHistory();
        keyboard.setProperty (ModelIds::octave, c.octave, nullptr);
        // The notes are laid before build, so the first colours come from this case's layout.
        layNotes (c.lowest);
        build();
        EXPECT_EQ (buttonColour (6), c.down);
        EXPECT_EQ (buttonColour (7), c.up);

        setButton (c.button, true);
        EXPECT_EQ ((int) keyboard[ModelIds::octave], c.expectedOctave);
        // The pressed button is dark while held, whether or not the octave moved.
        EXPECT_EQ (buttonColour (c.button), black);
        setButton (c.button, false);
        // Only a real octave change leaves an undo step; a press at a bound leaves none.
        EXPECT_EQ (undoManager.canUndo(), c.undoSteps == 1);
    }
}

TEST_F (KeyboardPageTest, ReleaseRecoloursFromTheLayoutAndUndoRestores)
{
    keyboard.setProperty (ModelIds::octave, 2, nullptr);
    layNotes (24);
    build();
    setButton (7, true);
    ASSERT_EQ ((int) keyboard[ModelIds::octave], 3);
    EXPECT_EQ (buttonColour (7), colourPalette::black);
    // The layout moves the notes an octave up.
    layNotes (36);
    setButton (7, false);
    EXPECT_EQ (buttonColour (7), colourPalette::peach);

    undoManager.undo();
    EXPECT_EQ ((int) keyboard[ModelIds::octave], 2);
}

TEST_F (KeyboardPageTest, InDrumModeTheOctaveButtonsAreDarkAndInert)
{
    keyboard.setProperty (ModelIds::octave, 2, nullptr);
    keyboard.setProperty (ModelIds::mode, 1, nullptr);
    layNotes (24);
    build();
    EXPECT_EQ (buttonColour (6), colourPalette::black);
    EXPECT_EQ (buttonColour (7), colourPalette::black);
    // Each tap is a press and a release; in mode 1 neither changes the octave or records an undo
    // step.
    tapButton (7);
    tapButton (6);
    EXPECT_EQ ((int) keyboard[ModelIds::octave], 2);
    EXPECT_FALSE (undoManager.canUndo());

    // Back to the keyboard layout, the buttons light at once.
    keyboard.setProperty (ModelIds::mode, 0, nullptr);
    EXPECT_EQ (buttonColour (6), colourPalette::peach);
}

TEST_F (KeyboardPageTest, MacroKnobsLiveOnlyForAnArmedMacroPluginTrackWithAPreset)
{
    // Armed, but with an empty preset name.
    auto track = addTrack ("Surge XT", {}, true);
    macro (track, 2).setProperty (ModelIds::value, 98, nullptr);
    build();

    // No preset yet: dark and inert; the steps wait in the knob.
    EXPECT_EQ (knobColour (2), colourPalette::black);
    turn (2, 1);
    EXPECT_EQ ((int) macro (track, 2)[ModelIds::value], 98);
    // The step is kept in the knob's own value rather than applied to the macro.
    EXPECT_EQ (knobValue (2), 1);

    // A preset lights the knobs at once.
    track.setProperty (ModelIds::presetName, "Pad", nullptr);
    EXPECT_EQ (knobColour (2), TrackMacroKnob::colourFor (98));
    EXPECT_EQ (knobColour (0), colourPalette::black);

    // The waiting step and the new 4 make 5 steps: 98 + 5 = 103, saturated at 100, and the knob's
    // count goes back to 0.
    turn (2, 4);
    EXPECT_EQ ((int) macro (track, 2)[ModelIds::value], 100);
    EXPECT_EQ (knobValue (2), 0);
    EXPECT_EQ (undoManager.getCurrentTransactionName(), "TRACK 0 MACRO 2");
    EXPECT_EQ (knobColour (2), TrackMacroKnob::colourFor (100));

    // The plugin moves a macro: the knob follows.
    macro (track, 0).setProperty (ModelIds::value, 57, nullptr);
    // The knob recolours from a model change alone, with no turn.
    EXPECT_EQ (knobColour (0), TrackMacroKnob::colourFor (57));

    // Another plugin, or a disarmed track, darkens them.
    track.setProperty (ModelIds::arm, false, nullptr);
    EXPECT_EQ (knobColour (0), colourPalette::black);
    track.setProperty (ModelIds::arm, true, nullptr);
    EXPECT_EQ (knobColour (0), TrackMacroKnob::colourFor (57));
    track.setProperty (ModelIds::pluginName, "Trelin Test Synth", nullptr);
    EXPECT_EQ (knobColour (0), colourPalette::black);
}

TEST_F (KeyboardPageTest, LeavingThePageDarkensTheKnobsAndStopsFollowingTheMacros)
{
    auto track = addTrack ("Surge XT", "Pad", true);
    macro (track, 1).setProperty (ModelIds::value, 100, nullptr);
    build();
    EXPECT_EQ (knobColour (1), TrackMacroKnob::colourFor (100));

    showPage (Page::settings);
    EXPECT_EQ (knobColour (1), colourPalette::black);
    macro (track, 1).setProperty (ModelIds::value, 50, nullptr);
    EXPECT_EQ (knobColour (1), colourPalette::black);
    turn (1, 3);
    EXPECT_EQ ((int) macro (track, 1)[ModelIds::value], 50);

    // Back on the page, the accumulated steps are applied at the next turn.
    showPage (Page::keyboard);
    EXPECT_EQ (knobColour (1), TrackMacroKnob::colourFor (50));
    turn (1, 1);
    // The 3 steps taken off the page and the new 1 are applied together: 50 + 4 = 54.
    EXPECT_EQ ((int) macro (track, 1)[ModelIds::value], 54);
}

TEST_F (KeyboardPageTest, GroupsFollowTheTracks)
{
    build();
    auto first = addTrack ("Surge XT", "Pad", false);
    auto second = addTrack ("Surge XT", "Lead", true);
    // There is one group per track, armed or not.
    EXPECT_EQ (menu->getKnobList().getNumGroups(), 2);
    macro (second, 3).setProperty (ModelIds::value, 100, nullptr);
    EXPECT_EQ (knobColour (3), TrackMacroKnob::colourFor (100));

    turn (3, -10);
    // 100 - 10 = 90, recorded under the second track's index.
    EXPECT_EQ ((int) macro (second, 3)[ModelIds::value], 90);
    EXPECT_EQ (undoManager.getCurrentTransactionName(), "TRACK 1 MACRO 3");

    trackList.removeChild (second, nullptr);
    EXPECT_EQ (menu->getKnobList().getNumGroups(), 1);
    // Only the unarmed track is left, so the knobs go dark.
    EXPECT_EQ (knobColour (3), colourPalette::black);
    juce::ignoreUnused (first);
}

TEST_F (KeyboardPageTest, StepsAsLargeAsAFileMayHoldSaturateTheMacro)
{
    auto track = addTrack ("Surge XT", "Pad", true);
    macro (track, 0).setProperty (ModelIds::value, 50, nullptr);
    build();

    // Writing the knob control's value directly stands for steps loaded from a file.
    auto knob = control (ModelIds::KNOB_LIST, 0);
    knob.setProperty (ModelIds::value, std::numeric_limits<int>::max(), nullptr);
    // INT_MAX steps from 50 saturate at 100 instead of overflowing, and INT_MIN steps then
    // saturate at 0.
    EXPECT_EQ ((int) macro (track, 0)[ModelIds::value], 100);
    knob.setProperty (ModelIds::value, std::numeric_limits<int>::min(), nullptr);
    EXPECT_EQ ((int) macro (track, 0)[ModelIds::value], 0);
    // After applying even an extreme value, the knob's waiting steps return to 0.
    EXPECT_EQ (knobValue (0), 0);
}
