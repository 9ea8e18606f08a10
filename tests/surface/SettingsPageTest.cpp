// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageTestBase.h"

#include "model/Constants.h"
#include "surface/SettingsPage.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Fixture that builds the settings menu, shows its page and keeps a pointer to it. It works on its
// own, so each knob case can make a fresh one, and as a base of the gtest fixture.
struct SettingsPage : public PageTestBase
{
    // Set in the constructor from build; tests use it to ask the knob list whether the scale is
    // being shown.
    SettingsMenu* menu = nullptr;

    SettingsPage()
    {
        menu = &build<SettingsMenu> (Page::settings, makeSettingsPage);
        showPage (Page::settings);
    }

    // Writes the free-running tick count to the playhead, then ticks the page so it reads it. The
    // tests count a beat as 960 ticks: offset 1 shows the flash and offset 600 shows it dark.
    void blinkAt (double ticks)
    {
        playhead.setProperty (ModelIds::ticksFreerun, ticks, nullptr);
        tick();
    }
};

// Joins gtest's Test with the page fixture so TEST_F bodies use its members directly.
struct SettingsPageTest : public ::testing::Test,
                          public SettingsPage
{
};
} // namespace

TEST (SettingsPageTables, PadMapIsTheGridFlipped)
{
    // Rows alternate between 6 and 5 pads, so the 11 rows hold 61 pads; the twelfth entry only
    // marks where the last row ends. For example, row 0 column 0 maps to rowStarts[10], which is
    // 55, and pad 55 maps back to 0.
    const int rowStarts[] { 0, 6, 11, 17, 22, 28, 33, 39, 44, 50, 55, 61 };
    // Note rows count from the bottom, pad rows from the top.
    for (int r = 0; r < 11; ++r)
        for (int c = 0; rowStarts[r] + c < rowStarts[r + 1]; ++c)
            EXPECT_EQ (settingsPadMap[(size_t) (rowStarts[r] + c)], rowStarts[10 - r] + c) << r << " " << c;
}

TEST (SettingsPageKnobs, BoundsAndWraps)
{
    // A case gives the value written before the turn, the signed number of steps, the value
    // expected afterwards and the undo transaction name, which takes the form "NODE property".
    struct Case
    {
        const char* what;
        int knob;
        juce::Identifier property;
        int start, steps, expected;
        const char* name;
    };
    // Bpm and luminosity stop at their limits. Root and scale, when a turn passes an end, land on
    // the other end instead of carrying the remainder: 10 + 5 gives root 0, not 3, and 1 − 3 gives
    // scale 34, not 33.
    const Case cases[] {
        { "bpm down past 1", 0, ModelIds::bpm, 5, -10, 1, "PLAYHEAD bpm" },
        { "bpm up past 300", 0, ModelIds::bpm, 295, 10, 300, "PLAYHEAD bpm" },
        { "root below 0 wraps to 11", 1, ModelIds::root, 0, -1, 11, "KEYBOARD root" },
        { "root past 11 lands on 0", 1, ModelIds::root, 10, 5, 0, "KEYBOARD root" },
        { "root in range", 1, ModelIds::root, 3, 4, 7, "KEYBOARD root" },
        { "scale past 34 wraps to 0", 2, ModelIds::scale, 34, 1, 0, "KEYBOARD scale" },
        { "scale below 0 wraps to 34", 2, ModelIds::scale, 1, -3, 34, "KEYBOARD scale" },
        { "luminosity at least 5", 3, ModelIds::luminosity, 7, -5, 5, "KEYBOARD luminosity" },
        { "luminosity at most 100", 3, ModelIds::luminosity, 98, 5, 100, "KEYBOARD luminosity" },
    };

    for (const auto& c : cases)
    {
        // A fresh page for each case, so undo history and the timing that joins turns do not carry
        // over from the case before.
        SettingsPage page;
        // Only bpm lives on the playhead; the other three properties live on the keyboard tree.
        auto node = c.property == ModelIds::bpm ? page.playhead : page.keyboard;
        node.setProperty (c.property, c.start, nullptr);
        // A scale written from outside shows the scale for two seconds; wait it out.
        page.now += 3000;
        page.tick();
        page.turn (c.knob, c.steps);
        EXPECT_EQ ((int) node[c.property], c.expected) << c.what;
        // The knob's value reads 0 once the turn has been applied.
        EXPECT_EQ (page.knobValue (c.knob), 0) << c.what;
        EXPECT_EQ (page.undoManager.getCurrentTransactionName(), c.name) << c.what;
    }
}

TEST_F (SettingsPageTest, KnobTurnsJoinWithinOneSecond)
{
    // +3 and then +2 half a second apart join into one +5 step. The +1 that comes 1.5 s later is a
    // separate step, so the first undo brings bpm back to bpm + 5 and the second back to bpm.
    const int bpm = playhead[ModelIds::bpm];
    turn (0, 3);
    now += 500;
    turn (0, 2);
    EXPECT_EQ ((int) playhead[ModelIds::bpm], bpm + 5);
    now += 1500;
    turn (0, 1);
    undoManager.undo();
    EXPECT_EQ ((int) playhead[ModelIds::bpm], bpm + 5);
    undoManager.undo();
    EXPECT_EQ ((int) playhead[ModelIds::bpm], bpm);

    // Another knob in between starts a new step.
    turn (0, 1);
    // Turning another knob starts a new transaction, even inside the one-second window.
    turn (3, 1);
    EXPECT_EQ (undoManager.getCurrentTransactionName(), "KEYBOARD luminosity");
}

TEST_F (SettingsPageTest, TheScaleShowsItsPositionForTwoSecondsAndHoldsKnobsOneAndThree)
{
    // After an outside root change, 3 s pass so that no earlier scale display is still running
    // before the defaults are checked.
    keyboard.setProperty (ModelIds::root, 4, nullptr);
    now += 3000;
    tick();
    EXPECT_EQ (knobColour (1), rootColours[4]);
    EXPECT_EQ (knobColour (2), scaleFamilyColours[0]);
    EXPECT_EQ (knobColour (3).getARGB(), 0xff333332u);

    turn (2, 9);
    ASSERT_EQ ((int) keyboard[ModelIds::scale], 9);
    tick();
    // Scale 9: family 1, position 3 = 011.
    EXPECT_EQ (knobColour (1), colourPalette::black);
    EXPECT_EQ (knobColour (2).getARGB(), 0xffff8000u);
    EXPECT_EQ (knobColour (3).getARGB(), 0xffff8000u);

    // While the scale is shown, root stays at 4 after a turn of knob 1, and both turned knobs read
    // 0.
    turn (1, 2);
    turn (3, 2);
    EXPECT_EQ ((int) keyboard[ModelIds::root], 4);
    EXPECT_EQ ((int) keyboard[ModelIds::luminosity], 20);
    EXPECT_EQ (knobValue (1), 0);
    EXPECT_EQ (knobValue (3), 0);

    // The scale display lasts 2000 ms from the turn: at 1999 ms it is still shown, and at 2001 ms
    // it has ended.
    now += 1999;
    tick();
    EXPECT_TRUE (menu->getKnobList().isShowingScale());
    now += 2;
    tick();
    tick();
    EXPECT_FALSE (menu->getKnobList().isShowingScale());
    EXPECT_EQ (knobColour (1), rootColours[4]);
    EXPECT_EQ (knobColour (2), scaleFamilyColours[1]);

    // Knob 3's colour follows luminosity, here set to its top value of 100.
    keyboard.setProperty (ModelIds::luminosity, 100, nullptr);
    tick();
    EXPECT_EQ (knobColour (3).getARGB(), 0xfffffffeu);
}

TEST_F (SettingsPageTest, TranspositionCarriesIntoTheOctaveInOneStep)
{
    layNotes (24);
    keyboard.setProperty (ModelIds::transpose, 11, nullptr);
    const int octave = keyboard[ModelIds::octave];
    EXPECT_EQ (buttonColour (7), colourPalette::purple);

    // Transpose 11 plus one step gives transpose 0 and the octave one higher, as a single undoable
    // step; button 7 stays dark while it is held.
    setButton (7, true);
    EXPECT_EQ ((int) keyboard[ModelIds::transpose], 0);
    EXPECT_EQ ((int) keyboard[ModelIds::octave], octave + 1);
    EXPECT_EQ (buttonColour (7), colourPalette::black);
    setButton (7, false);
    EXPECT_EQ (buttonColour (7), colourPalette::purple);

    undoManager.undo();
    EXPECT_EQ ((int) keyboard[ModelIds::transpose], 11);
    EXPECT_EQ ((int) keyboard[ModelIds::octave], octave);

    // Downward it works the same way: −11 carries to octave − 1, and the next tap goes to −1
    // within the new octave.
    keyboard.setProperty (ModelIds::transpose, -11, nullptr);
    tapButton (6);
    EXPECT_EQ ((int) keyboard[ModelIds::transpose], 0);
    EXPECT_EQ ((int) keyboard[ModelIds::octave], octave - 1);
    tapButton (6);
    EXPECT_EQ ((int) keyboard[ModelIds::transpose], -1);

    // The lowest pad on note 0 or the highest on 127 darkens its button.
    layNotes (0);
    EXPECT_EQ (buttonColour (6), colourPalette::black);
    layNotes (67);
    EXPECT_EQ (buttonColour (6), colourPalette::purple);
    EXPECT_EQ (buttonColour (7), colourPalette::black);

    // The drum layout: dark and inert.
    keyboard.setProperty (ModelIds::mode, 1, nullptr);
    EXPECT_EQ (buttonColour (6), colourPalette::black);
    tapButton (6);
    EXPECT_EQ ((int) keyboard[ModelIds::transpose], -1);
}

TEST_F (SettingsPageTest, EntryColoursTheMenuButtonsAndButtonTenSwitchesTheMetronome)
{
    EXPECT_EQ (buttonColour (0), colourPalette::offWhite);
    for (int b = 1; b <= 5; ++b)
        EXPECT_EQ (buttonColour (b), colourPalette::black) << b;

    auto metronome = root.getChildWithName (ModelIds::METRONOME);
    // The metronome tap is one undo step, so one undo switches it back off.
    tapButton (10);
    EXPECT_TRUE ((bool) metronome[ModelIds::play]);
    EXPECT_FALSE (buttonColour (10).isOpaque());
    undoManager.undo();
    EXPECT_FALSE ((bool) metronome[ModelIds::play]);

    // Released while the loop button is held, the page stays until that release.
    setButton (0, true);
    setButton (3, true);
    setButton (0, false);
    EXPECT_EQ (page(), Page::settings);
    setButton (3, false);
    setButton (0, true);
    setButton (0, false);
    EXPECT_EQ (page(), Page::keyboard);
}

TEST_F (SettingsPageTest, EachTouchOfTheSliderStepsTheArpeggiatorMode)
{
    keyboard.setProperty (ModelIds::arpMode, 5, nullptr);
    // A touch from arpMode 5 wraps to 0. Moving to 90 and then 10 is the same touch, so the mode
    // does not step. A value of 0 lifts the finger, so 3 counts as a new touch.
    setSlider (40);
    EXPECT_EQ ((int) keyboard[ModelIds::arpMode], 0);
    setSlider (90);
    setSlider (10);
    EXPECT_EQ ((int) keyboard[ModelIds::arpMode], 0);
    setSlider (0);
    setSlider (3);
    EXPECT_EQ ((int) keyboard[ModelIds::arpMode], 1);
    undoManager.undo();
    EXPECT_EQ ((int) keyboard[ModelIds::arpMode], 0);
}

TEST_F (SettingsPageTest, PadsMirrorTheNoteColours)
{
    const juce::Colour first (0xff112233), last (0xff445566);
    // Pad 55 mirrors note 0 and pad 5 mirrors note 60, and they update while the page is shown.
    note (0).setProperty (ModelIds::colour, juce::VariantConverter<juce::Colour>::toVar (first), nullptr);
    EXPECT_EQ (padColour (55), first);
    note (60).setProperty (ModelIds::colour, juce::VariantConverter<juce::Colour>::toVar (last), nullptr);
    EXPECT_EQ (padColour (5), last);

    // Once the page has been left, changes to note colours no longer reach the pads.
    showPage (Page::keyboard);
    note (0).setProperty (ModelIds::colour, juce::VariantConverter<juce::Colour>::toVar (last), nullptr);
    EXPECT_EQ (padColour (55), first);
}

TEST_F (SettingsPageTest, KnobZeroAndTheZonesBlinkOnEveryFreeRunningBeat)
{
    struct Case
    {
        int mode;
        std::vector<int> zones;
    };
    // Each mode lists the zone lit on seven beats in a row. The seventh repeats the first, which
    // shows that the order cycles every six beats.
    const Case cases[] {
        { 1, { 0, 3, 1, 4, 2, 5, 0 } },
        { 2, { 0, 1, 2, 3, 4, 5, 0 } },
        { 3, { 5, 4, 3, 2, 1, 0, 5 } },
        { 4, { 0, 5, 1, 4, 2, 3, 0 } },
        { 5, { 3, 2, 4, 1, 5, 0, 3 } },
    };

    // The transport stays stopped throughout.
    for (const auto& c : cases)
    {
        // Each case changes the mode off the page and starts and stops the transport, then enters
        // the page with the transport stopped.
        showPage (Page::keyboard);
        keyboard.setProperty (ModelIds::arpMode, c.mode, nullptr);
        playhead.setProperty (ModelIds::play, true, nullptr);
        playhead.setProperty (ModelIds::play, false, nullptr);
        showPage (Page::settings);
        for (size_t beat = 0; beat < c.zones.size(); ++beat)
        {
            blinkAt (960.0 * (double) beat + 1.0);
            EXPECT_EQ (knobColour (0), colourPalette::offWhite) << c.mode << " beat " << beat;
            for (int z = 0; z < 6; ++z)
                EXPECT_EQ (zoneColour (z), z == c.zones[beat] ? colourPalette::offWhite : colourPalette::black)
                    << "mode " << c.mode << " beat " << beat << " zone " << z;
            blinkAt (960.0 * (double) beat + 600.0);
            EXPECT_EQ (knobColour (0), colourPalette::black);
            EXPECT_EQ (zoneColour (c.zones[beat]), colourPalette::black);
        }
    }

    // Mode 0 lights all six zones on the beat at the same time.
    keyboard.setProperty (ModelIds::arpMode, 0, nullptr);
    blinkAt (960.0 * 20.0 + 1.0);
    for (int z = 0; z < 6; ++z)
        EXPECT_EQ (zoneColour (z), colourPalette::offWhite);

    // Leaving turns the zones black.
    showPage (Page::keyboard);
    for (int z = 0; z < 6; ++z)
        EXPECT_EQ (zoneColour (z), colourPalette::black);
}

TEST_F (SettingsPageTest, EnteringThePageTakesTheSlidersTouchFromTheTree)
{
    keyboard.setProperty (ModelIds::arpMode, 0, nullptr);

    // Left with a finger on the slider, lifted on another page: the next touch on the page counts.
    setSlider (40);
    // The first touch on the page steps the mode from 0 to 1.
    ASSERT_EQ ((int) keyboard[ModelIds::arpMode], 1);
    showPage (Page::keyboard);
    setSlider (0);
    showPage (Page::settings);
    setSlider (30);
    EXPECT_EQ ((int) keyboard[ModelIds::arpMode], 2);

    // Entered with a finger already on it: moving it is no new touch; lifting and touching is.
    showPage (Page::keyboard);
    setSlider (50);
    showPage (Page::settings);
    // The page takes the touch from the tree, so a finger already down on entry counts as an old
    // touch.
    setSlider (60);
    EXPECT_EQ ((int) keyboard[ModelIds::arpMode], 2);
    setSlider (0);
    setSlider (20);
    EXPECT_EQ ((int) keyboard[ModelIds::arpMode], 3);
}

TEST_F (SettingsPageTest, AnArpeggiatorChangeOnThePageStartsTheZonesAtTheNewModesFirst)
{
    keyboard.setProperty (ModelIds::arpMode, 2, nullptr);
    showPage (Page::keyboard);
    showPage (Page::settings);
    blinkAt (1.0);
    ASSERT_EQ (zoneColour (0), colourPalette::offWhite);
    blinkAt (961.0);
    ASSERT_EQ (zoneColour (1), colourPalette::offWhite);

    // A touch of the slider steps "Up" to "Down", whose first zone is 5: not zone 2, where "Up" was.
    setSlider (40);
    ASSERT_EQ ((int) keyboard[ModelIds::arpMode], 3);
    blinkAt (1921.0);
    for (int z = 0; z < 6; ++z)
        EXPECT_EQ (zoneColour (z), z == 5 ? colourPalette::offWhite : colourPalette::black) << z;
    blinkAt (2881.0);
    EXPECT_EQ (zoneColour (4), colourPalette::offWhite);
}
