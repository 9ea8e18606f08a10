// SPDX-License-Identifier: GPL-3.0-or-later
#include "PagePrinter.h"
#include "model/ColourConverter.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "surface/MenuButtonBar.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using colourPalette::black;

// Builds a default model root and a MenuButtonBar over it. Tests drive the bar only through the
// value tree: button down flags, playhead flags and the track list. They then read back the page
// number and button colours the bar writes. The ChoreTimer is ticked by hand, so blink steps
// happen only when a test calls blink().
struct MenuButtonBarTest : public ::testing::Test
{
    juce::ValueTree root { ModelDefaults::createRoot() };
    // The play, record, recordEnable, waitForFirstNoteOn and ticks properties the bar reacts to
    // all sit on this node.
    juce::ValueTree playhead { root.getChildWithName (ModelIds::PLAYHEAD) };
    // Children are indexed by button number; each carries the down flag the tests set and the
    // colour the bar writes.
    juce::ValueTree buttonList { root.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::BUTTON_LIST) };
    juce::ValueTree trackList { root.getChildWithName (ModelIds::TRACK_LIST) };
    ChoreTimer chores;
    // Held by pointer so a test can change the model first and then rebuild the bar, to check what
    // it picks up when it is constructed.
    std::unique_ptr<MenuButtonBar> bar;

    MenuButtonBarTest() { makeBar(); }

    // make_unique runs before the assignment, so when a bar already exists the new one is built
    // while the old one is still alive and listening.
    void makeBar()
    {
        bar = std::make_unique<MenuButtonBar> (root, chores);
    }

    // As the link writes them.
    void setDown (int button, bool down) { buttonList.getChild (button).setProperty (ModelIds::down, down, nullptr); }
    // The bar's chosen page is stored as menuFromRemote on the root and is read back through the
    // Page converter.
    Page page() const { return juce::VariantConverter<Page>::fromVar (root[ModelIds::menuFromRemote]); }
    juce::Colour colour (int button) const
    {
        return juce::VariantConverter<juce::Colour>::fromVar (buttonList.getChild (button)[ModelIds::colour]);
    }
    // A property that was never set converts to false.
    bool flag (const juce::Identifier& id) const { return playhead[id]; }
    void setFlag (const juce::Identifier& id, bool value) { playhead.setProperty (id, value, nullptr); }

    // The trees are bare TRACK nodes with no properties; in these tests only how many there are
    // changes the bar's colours.
    void addTracks (int n)
    {
        for (int i = 0; i < n; ++i)
            trackList.appendChild (juce::ValueTree (ModelIds::TRACK), nullptr);
    }

    // Button 2 is left out because its colour depends on recordEnable and the blink state, not on
    // the page alone.
    void expectPageZeroColours (bool playing = false)
    {
        EXPECT_EQ (colour (0), colourPalette::offWhite);
        EXPECT_EQ (colour (1), colourPalette::blue);
        EXPECT_EQ (colour (3), colourPalette::green);
        EXPECT_EQ (colour (4), colourPalette::yellow);
        EXPECT_EQ (colour (5), playing ? colourPalette::green : colourPalette::orange);
    }

    // Moves the playhead first and then runs one chore tick, so the blink colour is worked out for
    // exactly this position.
    void blink (double ticks)
    {
        playhead.setProperty (ModelIds::ticks, ticks, nullptr);
        chores.tick();
    }
};

// In the cases, a negative button means the shown page is switched directly instead of a button
// being pressed.
struct Step
{
    int button;
    bool down;
    int page; // after the step
};
} // namespace

TEST_F (MenuButtonBarTest, StartsWithThePageZeroColours)
{
    expectPageZeroColours();
    EXPECT_EQ (colour (2), black) << "recording is not enabled";
    EXPECT_FALSE (chores.isTicking()) << "nothing blinks";
}

// The blink runs while either waitForFirstNoteOn or record is set, and stops, with the timer, once
// both are cleared. The rebuilt bar shows that a record flag already set at construction starts
// the blink too.
TEST_F (MenuButtonBarTest, TheRecordButtonTicksOnlyWhileWaitingOrRecording)
{
    setFlag (ModelIds::waitForFirstNoteOn, true);
    EXPECT_TRUE (bar->isRecordBlinkRunning());
    setFlag (ModelIds::waitForFirstNoteOn, false);
    setFlag (ModelIds::record, true);
    EXPECT_TRUE (bar->isRecordBlinkRunning());
    setFlag (ModelIds::record, false);
    EXPECT_FALSE (bar->isRecordBlinkRunning());
    EXPECT_FALSE (chores.isTicking());

    // Built while recording, it ticks at once.
    bar.reset();
    setFlag (ModelIds::record, true);
    makeBar();
    EXPECT_TRUE (bar->isRecordBlinkRunning());
}

// The first page button pressed owns the page until it is released. Other menu buttons pressed
// meanwhile neither change it nor return to page 0 when let go. While play (5) or record (2) is
// held, page buttons do nothing.
TEST_F (MenuButtonBarTest, HeldButtonsShowTheirPagesUntilReleased)
{
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
    };

    // Page numbers as the bar writes them: settings 1, sound 2, loop 3, track-sound 4, scene 5;
    // the keyboard page is 0.
    const Case cases[] {
        { "settings", { { 0, true, 1 }, { 0, false, 0 } } },
        { "sound", { { 1, true, 2 }, { 1, false, 0 } } },
        { "loop", { { 3, true, 3 }, { 3, false, 0 } } },
        { "scene", { { 4, true, 5 }, { 4, false, 0 } } },
        { "sound ignored while settings is held", { { 0, true, 1 }, { 1, true, 1 }, { 1, false, 1 }, { 0, false, 0 } } },
        { "settings ignored while sound is held", { { 1, true, 2 }, { 0, true, 2 }, { 0, false, 2 }, { 1, false, 0 } } },
        { "loop pressed while settings is held, settings released first",
          { { 0, true, 1 }, { 3, true, 1 }, { 0, false, 1 }, { 3, false, 0 } } },
        { "scene ignored while loop is held", { { 3, true, 3 }, { 4, true, 3 }, { 4, false, 3 }, { 3, false, 0 } } },
        { "loop ignored while scene is held", { { 4, true, 5 }, { 3, true, 5 }, { 3, false, 5 }, { 4, false, 0 } } },
        { "settings does nothing while loop is held", { { 3, true, 3 }, { 0, true, 3 }, { 0, false, 3 }, { 3, false, 0 } } },
        { "nothing while play is held", { { 5, true, 0 }, { 0, true, 0 }, { 3, true, 0 }, { 4, true, 0 } } },
        { "nothing while record is held", { { 2, true, 0 }, { 3, true, 0 }, { 4, true, 0 }, { 0, true, 0 }, { 1, true, 0 } } },
        // A release returns to the keyboard page from whatever page is shown.
        { "release from the track-sound page",
          { { 3, true, 3 }, { -1, true, 4 }, { 3, false, 0 } } },
    };

    for (const auto& c : cases)
    {
        root.setProperty (ModelIds::menuFromRemote, 0, nullptr);
        // Releases every button left down by the previous case; the "play held" and "record held"
        // cases never release theirs.
        for (int b = 0; b < 6; ++b)
            setDown (b, false);
        // Holding button 5 in an earlier case toggled play on.
        setFlag (ModelIds::play, false);
        root.setProperty (ModelIds::menuFromRemote, 0, nullptr);

        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const auto& s = c.steps[i];
            if (s.button < 0)
                root.setProperty (ModelIds::menuFromRemote, s.page, nullptr); // a page's own button list
            else
                setDown (s.button, s.down);
            // The case name and step index identify which step failed.
            EXPECT_EQ (page(), static_cast<Page> (s.page)) << c.what << ", step " << i;
        }
    }
}

// Play toggles on the press alone; the release leaves it as it is. Button 5 is green while playing
// and orange when stopped.
TEST_F (MenuButtonBarTest, PlayButtonTogglesPlayAndColoursItselfOnEveryPage)
{
    setDown (5, true);
    EXPECT_TRUE (flag (ModelIds::play));
    EXPECT_EQ (colour (5), colourPalette::green);
    setDown (5, false);
    EXPECT_TRUE (flag (ModelIds::play));

    setDown (5, true);
    EXPECT_FALSE (flag (ModelIds::play));
    EXPECT_EQ (colour (5), colourPalette::orange);
    setDown (5, false);

    // Play held down with settings: ignored.
    setDown (0, true);
    setDown (5, true);
    EXPECT_FALSE (flag (ModelIds::play));
    setDown (5, false);

    // A change of play from elsewhere, while another page is shown, recolours button 5.
    buttonList.getChild (5).setProperty (ModelIds::colour, juce::VariantConverter<juce::Colour>::toVar (black), nullptr);
    // Button 0 is still held from above, so the settings page is shown. The play flag change still
    // rewrites button 5's colour over the black set just before.
    setFlag (ModelIds::play, true);
    EXPECT_EQ (colour (5), colourPalette::green);
}

// A press starts recording only while recordEnable is set, but a press during a recording stops it
// even with recordEnable cleared.
TEST_F (MenuButtonBarTest, RecordStartsOnlyWhenEnabledAndStopsWhenever)
{
    setDown (2, true);
    EXPECT_FALSE (flag (ModelIds::record));
    setDown (2, false);

    setFlag (ModelIds::recordEnable, true);
    setDown (2, true);
    EXPECT_TRUE (flag (ModelIds::record));
    setDown (2, false);
    EXPECT_TRUE (flag (ModelIds::record));

    setFlag (ModelIds::recordEnable, false);
    setDown (2, true);
    EXPECT_FALSE (flag (ModelIds::record));
    setDown (2, false);

    // Ignored while settings or sound is held, and while loop, scene or play is held.
    setFlag (ModelIds::recordEnable, true);
    for (int other : { 0, 1, 3, 4, 5 })
    {
        setDown (other, true);
        setDown (2, true);
        setDown (2, false);
        setDown (other, false);
        EXPECT_FALSE (flag (ModelIds::record)) << "with button " << other << " held";
        // Holding 5 toggled play on, and releasing a page button has already changed the page.
        // Both are reset so the next held button starts from the same state.
        setFlag (ModelIds::play, false);
        root.setProperty (ModelIds::menuFromRemote, 0, nullptr);
    }
}

// Once recording, buttons 0, 1, 3, 4 and 5 go dark and their presses change neither page nor play.
// Stopping with button 2 brings back the page-zero colours.
TEST_F (MenuButtonBarTest, WhileRecordingOnlyTheRecordButtonActs)
{
    setFlag (ModelIds::recordEnable, true);
    setDown (2, true);
    setDown (2, false);
    ASSERT_TRUE (flag (ModelIds::record));

    for (int b : { 0, 1, 3, 4, 5 })
        EXPECT_EQ (colour (b), black) << b;

    for (int b : { 0, 1, 3, 4, 5 })
    {
        setDown (b, true);
        EXPECT_EQ (page(), Page::keyboard) << b;
        setDown (b, false);
    }
    EXPECT_FALSE (flag (ModelIds::play));

    setDown (2, true);
    EXPECT_FALSE (flag (ModelIds::record));
    expectPageZeroColours();
}

// The eleventh added track darkens the sound button and makes its press ignored. Removing one
// restores the blue and the sound page.
TEST_F (MenuButtonBarTest, WithElevenTracksTheSoundButtonIsDarkAndDoesNothing)
{
    addTracks (10);
    EXPECT_EQ (colour (1), colourPalette::blue);
    addTracks (1);
    EXPECT_EQ (colour (1), black);

    setDown (1, true);
    EXPECT_EQ (page(), Page::keyboard);
    setDown (1, false);

    trackList.removeChild (0, nullptr);
    EXPECT_EQ (colour (1), colourPalette::blue);
    setDown (1, true);
    EXPECT_EQ (page(), Page::sound);
}

// On another page, the bar does not recolour buttons 0, 1 and 4 when the track count changes. Back
// on page 0 the count applies again.
TEST_F (MenuButtonBarTest, ATrackAddedOnAnotherPageLeavesThatPagesButtonColours)
{
    setDown (3, true);
    ASSERT_EQ (page(), Page::loop);
    // The loop page's entry colours the buttons its own way.
    for (int b : { 0, 1, 4 })
        buttonList.getChild (b).setProperty (ModelIds::colour, juce::VariantConverter<juce::Colour>::toVar (black), nullptr);

    addTracks (1);
    for (int b : { 0, 1, 4 })
        EXPECT_EQ (juce::VariantConverter<juce::Colour>::fromVar (buttonList.getChild (b)[ModelIds::colour]), black) << b;

    // On page 0 the count matters: with eleven tracks no track can be added.
    setDown (3, false);
    ASSERT_EQ (page(), Page::keyboard);
    // With the track added above, this makes eleven.
    addTracks (10);
    EXPECT_EQ (juce::VariantConverter<juce::Colour>::fromVar (buttonList.getChild (1)[ModelIds::colour]), black);
    trackList.removeChild (0, nullptr);
    expectPageZeroColours();
}

// Arriving on page 0 from page 5 rewrites every page-zero colour, whatever the other page left
// there.
TEST_F (MenuButtonBarTest, ReturningToPageZeroRestoresItsColours)
{
    root.setProperty (ModelIds::menuFromRemote, 5, nullptr);
    for (int b : { 0, 1, 3, 4, 5 })
        buttonList.getChild (b).setProperty (ModelIds::colour, juce::VariantConverter<juce::Colour>::toVar (black), nullptr);

    root.setProperty (ModelIds::menuFromRemote, 0, nullptr);
    expectPageZeroColours();
}

// Beats are 960 ticks and a bar is 3840. Just after a bar's first beat the button shows redLight;
// just after other beats it shows red. In the last half before each beat it is black. At tick 0
// the next beat is 0 itself, not yet passed and under half a beat away, so it is dark. At 10 that
// beat is passed and, being a bar start, shows redLight.
TEST_F (MenuButtonBarTest, ArmedRecordButtonFlashesOnEveryBeatAndDarkensBeforeIt)
{
    // 4/4, 960 ticks per quarter note; playing starts at tick 0.
    setFlag (ModelIds::waitForFirstNoteOn, true);
    setFlag (ModelIds::play, true);

    struct Case
    {
        double ticks;
        juce::Colour expected;
    };

    const Case cases[] {
        { 0, black },
        { 10, colourPalette::redLight },    // the first beat of bar 1
        { 479, colourPalette::redLight },
        { 481, black },                     // the last half of the beat before 960
        { 961, colourPalette::red },
        { 1441, black },
        { 1921, colourPalette::red },
        { 2401, black },
        { 2881, colourPalette::red },
        { 3361, black },
        { 3841, colourPalette::redLight },  // bar 2
        { 4000, colourPalette::redLight },
        { 4321, black },
        { 4801, colourPalette::red },
    };

    for (const auto& c : cases)
    {
        blink (c.ticks);
        EXPECT_EQ (colour (2), c.expected) << "at tick " << c.ticks;
    }
}

TEST_F (MenuButtonBarTest, RecordingRecordButtonFadesThroughEveryBeat)
{
    setFlag (ModelIds::play, true); // next beat 0
    setFlag (ModelIds::record, true);

    struct Case
    {
        double ticks;
        juce::uint32 expected;
    };

    // The expected values are exact ARGB colours; the third case moves the playhead back from 1200
    // to 960.
    const Case cases[] {
        { 480, 0xff713033 },  // half-way through the bar's first beat: bright red at half level
        { 1200, 0xffa21a1f }, // a quarter into the second beat: red at three quarters
        { 960, 0xffd9232a },  // a beat's start: full red
        { 3840, 0xffe36166 }, // a bar's start: full bright red
    };

    for (const auto& c : cases)
    {
        blink (c.ticks);
        EXPECT_EQ (colour (2), juce::Colour (c.expected)) << "at tick " << c.ticks;
    }
}

// While idle, button 2 is red only when recordEnable is set and page 0 is shown; on page 3 it is
// black.
TEST_F (MenuButtonBarTest, IdleRecordButtonShowsWhetherRecordingIsPossible)
{
    EXPECT_EQ (colour (2), black);

    setFlag (ModelIds::recordEnable, true);
    EXPECT_EQ (colour (2), colourPalette::red);

    root.setProperty (ModelIds::menuFromRemote, 3, nullptr);
    EXPECT_EQ (colour (2), black);
    root.setProperty (ModelIds::menuFromRemote, 0, nullptr);
    EXPECT_EQ (colour (2), colourPalette::red);

    // A recording that ends leaves it as it was before.
    setFlag (ModelIds::record, true);
    // Half a beat in, the fade has moved the colour away from red, so the check after the stop
    // tests the restore.
    blink (480.0);
    setFlag (ModelIds::record, false);
    EXPECT_EQ (colour (2), colourPalette::red);
}

TEST_F (MenuButtonBarTest, BeatLengthFollowsTheDenominator)
{
    auto timeSig = playhead.getChildWithName (ModelIds::TIME_SIG);
    struct Case
    {
        int denominator;
        double ticks;
    };

    // Other denominators beat in quarter notes.
    const Case cases[] { { 1, 3840 }, { 2, 1920 }, { 4, 960 }, { 8, 480 }, { 16, 240 }, { 3, 960 }, { 0, 960 }, { 32, 960 } };
    for (const auto& c : cases)
    {
        timeSig.setProperty (ModelIds::denominator, c.denominator, nullptr);
        EXPECT_DOUBLE_EQ (bar->beatLengthTicks(), c.ticks) << "denominator " << c.denominator;
    }
}

// The playhead is set to 1000 before the bar is rebuilt, so the next beat is 1920. At 1000 it is
// 920 ticks away, more than half of 960, so the button is red. At 1500 it is 420 away, so black.
// At 1930 beat 1920 has passed, and since it is not a bar start the button is red.
TEST_F (MenuButtonBarTest, TheNextBeatStartsAfterThePlayheadPosition)
{
    playhead.setProperty (ModelIds::ticks, 1000.0, nullptr);
    setFlag (ModelIds::recordEnable, true);
    makeBar();
    setFlag (ModelIds::waitForFirstNoteOn, true);

    blink (1000); // next beat 1920: not passed, not within half a beat
    EXPECT_EQ (colour (2), colourPalette::red);
    blink (1500);
    EXPECT_EQ (colour (2), black);
    blink (1930);
    EXPECT_EQ (colour (2), colourPalette::red);
}
