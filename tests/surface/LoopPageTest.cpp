// SPDX-License-Identifier: GPL-3.0-or-later
// The loop page on a project tree of its own: the controller's messages are stood in for by
// writes of PAD and BUTTON down and KNOB value, as the link makes them. Without the engine,
// arming one track does not disarm the others here.
#include "PageTestBase.h"

#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "surface/LoopPage.h"
#include "surface/PageDispatcher.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
using colourPalette::black;

// A clip built from the model defaults; its content plays no part in these tests, only its
// presence in a track's CLIP_LIST.
juce::ValueTree makeClip()
{
    return ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop ({}, 3840.0, 0.0), ModelDefaults::createTimeSig(), 0);
}

// Combines gtest with the shared page harness, which supplies the model trees, the undo manager,
// the clock value now and helpers such as showPage, setDown, tapPad, turn and tick.
struct LoopPageTest : public ::testing::Test,
                      public PageTestBase
{
    // Set by build and null until then, so tests call build before they use pads().
    LoopMenu* menu = nullptr;

    void build() { menu = &PageTestBase::build<LoopMenu> (Page::loop, makeLoopPage); }

    // Appends a track with the given number of clips and the given arm flag to the end of the
    // track list, and returns it.
    juce::ValueTree addTrack (int numClips, bool armed = false)
    {
        auto track = ModelDefaults::createTrack ("Trelin Test Synth", "VST3");
        track.setProperty (ModelIds::arm, armed, nullptr);
        for (int i = 0; i < numClips; ++i)
            track.getChildWithName (ModelIds::CLIP_LIST).appendChild (makeClip(), nullptr);
        trackList.appendChild (track, nullptr);
        return track;
    }

    juce::ValueTree track (int i) const { return trackList.getChild (i); }
    juce::ValueTree clip (int t, int c) const { return track (t).getChildWithName (ModelIds::CLIP_LIST).getChild (c); }
    int numClips (int t) const { return track (t).getChildWithName (ModelIds::CLIP_LIST).getNumChildren(); }

    // The pad node's index in PAD_LIST, or -1 for an invalid node, which is how a track or clip
    // left without a pad shows up.
    int padOf (const juce::ValueTree& padNode) const { return padNode.isValid() ? remote.getChildWithName (ModelIds::PAD_LIST).indexOf (padNode) : -1; }
    LoopPadList& pads() { return menu->getPadList(); }
};
} // namespace

TEST (LoopPageColours, GainAndPanColours)
{
    struct Case
    {
        const char* what;
        juce::Colour colour;
        juce::uint32 expected;
    };

    // Gain colours run from black at -60 dB to their top at +6 dB, and gains outside that range
    // get the colour of the nearer end; pan colours are black at the centre, equal for -0.5 and
    // 0.5, and hard right gives the same value as blue at +6 dB.
    const Case cases[] {
        { "blue gain at -60 dB", LoopPage::gainColour (-60.0f, colourPalette::blue), 0xff000000 },
        { "blue gain at 0 dB", LoopPage::gainColour (0.0f, colourPalette::blue), 0xff0095c6 },
        { "blue gain at +6 dB", LoopPage::gainColour (6.0f, colourPalette::blue), 0xff00a4da },
        { "off-white gain at 0 dB", LoopPage::gainColour (0.0f, colourPalette::offWhite), 0xffe7e7e6 },
        { "a gain below the range stays black", LoopPage::gainColour (-90.0f, colourPalette::blue), 0xff000000 },
        { "a gain above the range stays full", LoopPage::gainColour (12.0f, colourPalette::blue), 0xff00a4da },
        { "pan centre", LoopPage::panColour (0.0f), 0xff000000 },
        { "pan 0.1", LoopPage::panColour (0.1f), 0xff001015 },
        { "pan half left", LoopPage::panColour (-0.5f), 0xff00526d },
        { "pan half right", LoopPage::panColour (0.5f), 0xff00526d },
        { "pan hard right", LoopPage::panColour (1.0f), 0xff00a4da },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.colour.getARGB(), c.expected) << c.what;
}

TEST_F (LoopPageTest, TracksAndClipsAreLaidOutOneRowPerTrack)
{
    struct Case
    {
        const char* what;
        std::vector<int> clipsPerTrack;
        // Per track: its pad, then its clips' pads; -1 where none is given.
        std::vector<std::vector<int>> expected;
    };

    // First pad of each of the eleven rows: the rows alternate six and five pads, 61 pads in all,
    // and the last row runs from 55 to 60.
    const std::vector<int> rowStarts { 0, 6, 11, 17, 22, 28, 33, 39, 44, 50, 55 };
    // With four clips, a track's pad and its clips take five pads, which fits even the five-pad
    // rows, so eleven such tracks fill one row each.
    std::vector<int> elevenFull (11, 4), elevenFullAndOneMore (11, 4), lastRowOverfull (11, 4);
    std::vector<std::vector<int>> elevenFullPads;
    for (int i = 0; i < 11; ++i)
    {
        const int start = rowStarts[(size_t) i];
        elevenFullPads.push_back ({ start, start + 1, start + 2, start + 3, start + 4 });
    }
    elevenFullAndOneMore.push_back (1);
    auto elevenFullAndOneMorePads = elevenFullPads;
    elevenFullAndOneMorePads.push_back ({ -1, -1 });
    // The last track gets six clips: from 55, its pad and five clips reach 60, and the sixth clip,
    // past the last pad, gets none.
    lastRowOverfull.back() = 6;
    auto lastRowOverfullPads = elevenFullPads;
    lastRowOverfullPads.back() = { 55, 56, 57, 58, 59, 60, -1 };

    // The rule these cases show: a track starts at the first row start after the previous track's
    // last pad, and its clips follow on consecutive pads, running into the next row if needed; 5
    // clips from pad 6 end on 11, so the next track starts at 17.
    const Case cases[] {
        { "no track", {}, {} },
        { "0, 2 and 4 clips", { 0, 2, 4 }, { { 0 }, { 6, 7, 8 }, { 11, 12, 13, 14, 15 } } },
        { "7 clips run on into the next row", { 7, 0 }, { { 0, 1, 2, 3, 4, 5, 6, 7 }, { 11 } } },
        { "5 clips on a row of five", { 0, 5, 0 }, { { 0 }, { 6, 7, 8, 9, 10, 11 }, { 17 } } },
        { "eleven tracks of four clips fill the grid", elevenFull, elevenFullPads },
        { "a twelfth track gets no pad", elevenFullAndOneMore, elevenFullAndOneMorePads },
        { "clips past PAD 60 get no pad", lastRowOverfull, lastRowOverfullPads },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case rebuilds the page from an empty track list, and the first track is the armed
        // one.
        pages.reset();
        trackList.removeAllChildren (nullptr);
        for (size_t t = 0; t < c.clipsPerTrack.size(); ++t)
            addTrack (c.clipsPerTrack[t], t == 0);
        showPage (Page::keyboard);
        // A colour the page must overwrite everywhere.
        for (int i = 0; i < 61; ++i)
            control (ModelIds::PAD_LIST, i).setProperty (ModelIds::colour, juce::VariantConverter<juce::Colour>::toVar (colourPalette::yellow), nullptr);
        // Built while the keyboard page shows and then shown, so the colours come from entering
        // the loop page.
        build();
        showPage (Page::loop);

        // Expected colours: blue for the armed track's pad, navy for other track pads, orange for
        // clip pads and black for every other pad.
        std::map<int, juce::Colour> lit;
        ASSERT_EQ (pads().getNumTrackPads(), (int) c.expected.size());
        for (int t = 0; t < pads().getNumTrackPads(); ++t)
        {
            const auto& expected = c.expected[(size_t) t];
            ASSERT_EQ (pads().getNumClipPads (t) + 1, (int) expected.size()) << "track " << t;
            EXPECT_EQ (padOf (pads().getTrackPad (t).getPad()), expected[0]) << "track " << t;
            if (expected[0] >= 0)
                lit[expected[0]] = t == 0 ? colourPalette::blue : colourPalette::navy;
            for (int k = 0; k < pads().getNumClipPads (t); ++k)
            {
                EXPECT_EQ (padOf (pads().getClipPad (t, k).getPad()), expected[(size_t) k + 1]) << "track " << t << " clip " << k;
                if (expected[(size_t) k + 1] >= 0)
                    lit[expected[(size_t) k + 1]] = colourPalette::orange;
            }
        }

        // All 61 pads are checked, so any yellow left behind fails the case.
        for (int i = 0; i < 61; ++i)
        {
            const auto found = lit.find (i);
            EXPECT_EQ (padColour (i), found != lit.end() ? found->second : black) << "pad " << i;
        }
    }
}

TEST_F (LoopPageTest, ThePageFollowsTracksAndClipsAddedAndRemoved)
{
    // Built with two tracks; the third track and a second clip on track 0 arrive after build.
    addTrack (1);
    addTrack (2);
    build();

    // While the page is not shown the objects follow the tree, and no pad changes colour.
    addTrack (0);
    clip (0, 0).getParent().appendChild (makeClip(), nullptr);
    EXPECT_EQ (pads().getNumTrackPads(), 3);
    EXPECT_EQ (pads().getNumClipPads (0), 2);
    EXPECT_FALSE (pads().getTrackPad (0).isAttached());
    EXPECT_NE (padColour (0), colourPalette::navy);

    showPage (Page::loop);
    // Track 0 now has 2 clips (pads 0 to 2) and track 1 has 2 (pads 6 to 8), so track 2 starts at
    // 11.
    EXPECT_EQ (padOf (pads().getTrackPad (2).getPad()), 11);

    // A track inserted at the top pushes the others down one row.
    auto inserted = ModelDefaults::createTrack ("Trelin Test Synth", "VST3");
    inserted.setProperty (ModelIds::arm, true, nullptr);
    // The inserted armed track takes pad 0 with no clips; the old track 0 moves to the row at 6,
    // with its clip 1 on pad 8, and the clipless last track moves to 17.
    trackList.addChild (inserted, 0, nullptr);
    ASSERT_EQ (pads().getNumTrackPads(), 4);
    EXPECT_EQ (pads().getTrackPad (0).getTrack(), inserted);
    EXPECT_EQ (padColour (0), colourPalette::blue);
    EXPECT_EQ (padOf (pads().getClipPad (1, 1).getPad()), 8);
    EXPECT_EQ (padOf (pads().getTrackPad (3).getPad()), 17);

    // A removed clip frees its pad; the track's row closes up.
    clip (1, 0).getParent().removeChild (0, nullptr);
    // Track 1's remaining clip moves from pad 8 to 7, and pad 8 goes black.
    EXPECT_EQ (padOf (pads().getClipPad (1, 0).getPad()), 7);
    EXPECT_EQ (padColour (8), black);

    // Tracks reordered in the tree are laid out in the new order.
    trackList.moveChild (3, 0, nullptr);
    EXPECT_EQ (pads().getTrackPad (0).getTrack(), track (0));
    // The clipless track, moved to the top, sits on pad 0 with nothing on pad 1; the armed track
    // is now at index 1 on pad 6 and keeps its blue after the page is left.
    EXPECT_EQ (padOf (pads().getTrackPad (0).getPad()), 0);
    EXPECT_EQ (padColour (1), black);

    // Leaving the page lets go of the pads but leaves their colours.
    showPage (Page::keyboard);
    EXPECT_FALSE (pads().getTrackPad (0).isAttached());
    EXPECT_EQ (padColour (6), colourPalette::blue);
}

TEST_F (LoopPageTest, PadTapsArmTracksAndRequestClipsWhichLaunchOnReleaseOfTheLoopButton)
{
    addTrack (2);
    addTrack (1);
    build();
    showPage (Page::loop);
    // Button 3 is the loop button, held through all the taps; track 0's pads are 0 to 2, and track
    // 1's are 6 and 7.
    setDown (ModelIds::BUTTON_LIST, 3, true);

    tapPad (0); // arms track 0
    EXPECT_TRUE ((bool) track (0)[ModelIds::arm]);
    EXPECT_EQ (padColour (0), colourPalette::blue);

    tapPad (2); // requests clip 1 of track 0
    tapPad (7); // requests clip 0 of track 1
    EXPECT_TRUE ((bool) clip (0, 1)[ModelIds::launchFromRemote]);
    EXPECT_EQ (padColour (2), colourPalette::green);
    EXPECT_EQ (padColour (7), colourPalette::green);
    // A request is no launch yet.
    EXPECT_FALSE ((bool) clip (0, 1)[ModelIds::launch]);

    tapPad (7); // withdrawn again
    EXPECT_FALSE ((bool) clip (1, 0)[ModelIds::launchFromRemote]);
    EXPECT_EQ (padColour (7), colourPalette::orange);

    // A clip playing without a request is stopped by the release.
    clip (0, 0).setProperty (ModelIds::launch, true, nullptr);

    // Releasing the loop button leaves the loop page and turns requests into launches: the
    // requested clip launches, the unrequested playing clip stops and the withdrawn one stays off.
    setDown (ModelIds::BUTTON_LIST, 3, false);
    EXPECT_EQ (page(), Page::keyboard);
    EXPECT_FALSE ((bool) clip (0, 0)[ModelIds::launch]);
    EXPECT_TRUE ((bool) clip (0, 1)[ModelIds::launch]);
    EXPECT_FALSE ((bool) clip (1, 0)[ModelIds::launch]);

    // Off the page the pads do nothing.
    tapPad (7);
    EXPECT_FALSE ((bool) clip (1, 0)[ModelIds::launchFromRemote]);
    EXPECT_EQ (padColour (7), colourPalette::orange);
}

TEST_F (LoopPageTest, APadHeldWhenThePageWasEnteredDoesNothingOnRelease)
{
    addTrack (1);
    build();
    // The pad goes down before the page is shown, so the page never saw the press and its release
    // must not toggle the clip.
    setDown (ModelIds::PAD_LIST, 1, true);
    showPage (Page::loop);
    setDown (ModelIds::PAD_LIST, 1, false);
    EXPECT_FALSE ((bool) clip (0, 0)[ModelIds::launchFromRemote]);
    EXPECT_FALSE (pads().getClipPad (0, 0).isHoldRunning());
}

TEST_F (LoopPageTest, ButtonColoursAndTheTrackSoundButton)
{
    struct Case
    {
        const char* what;
        bool armed;
        juce::Colour button1;
        Page pageAfterPress;
    };

    // Button 1 is blue only when a track is armed, and only then does pressing it open the track
    // sound page; otherwise the page stays on loop.
    const Case cases[] {
        { "no track armed", false, black, Page::loop },
        { "a track armed", true, colourPalette::blue, Page::trackSound },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        pages.reset();
        trackList.removeAllChildren (nullptr);
        addTrack (1, c.armed);
        showPage (Page::keyboard);
        // Buttons 0 to 13 are painted yellow first; the page must set 0 to 7 and leave 8 to 13
        // alone.
        for (int i = 0; i < 14; ++i)
            control (ModelIds::BUTTON_LIST, i).setProperty (ModelIds::colour, juce::VariantConverter<juce::Colour>::toVar (colourPalette::yellow), nullptr);
        build();
        showPage (Page::loop);

        // Button 3, the loop button, is green, and the other buttons the page owns are black apart
        // from button 1.
        const juce::Colour expected[] { black, c.button1, black, colourPalette::green, black, black, black, black };
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (buttonColour (i), expected[i]) << "button " << i;
        for (int i = 8; i < 14; ++i)
            EXPECT_EQ (buttonColour (i), colourPalette::yellow) << "button " << i << " is not the page's";

        setDown (ModelIds::BUTTON_LIST, 1, true);
        EXPECT_EQ (page(), c.pageAfterPress);
        setDown (ModelIds::BUTTON_LIST, 1, false);
    }

    // Arming while the page is shown lights button 1; disarming darkens it.
    showPage (Page::keyboard);
    track (0).setProperty (ModelIds::arm, false, nullptr);
    showPage (Page::loop);
    EXPECT_EQ (buttonColour (1), black);
    // Tapping the track pad toggles its arm flag, and button 1 follows at once.
    tapPad (0);
    EXPECT_EQ (buttonColour (1), colourPalette::blue);
    tapPad (0);
    EXPECT_EQ (buttonColour (1), black);
}

TEST_F (LoopPageTest, ReleasingTheLoopButtonOnTheTrackSoundPageLaunchesNothing)
{
    addTrack (1, true);
    build();
    showPage (Page::loop);
    tapPad (1);
    // Pad 1 requests the clip, then button 1 switches to the track sound page; a loop button press
    // and release there neither launches the request nor changes the page.
    setDown (ModelIds::BUTTON_LIST, 1, true);
    ASSERT_EQ (page(), Page::trackSound);
    setDown (ModelIds::BUTTON_LIST, 3, true);
    setDown (ModelIds::BUTTON_LIST, 3, false);
    EXPECT_FALSE ((bool) clip (0, 0)[ModelIds::launch]);
    EXPECT_EQ (page(), Page::trackSound);
}

TEST_F (LoopPageTest, KnobsSetTheArmedTracksGainAndPanAndTheMasterGain)
{
    struct Case
    {
        const char* what;
        bool armed;
        int knob;
        juce::Identifier property; // of the track, or of TRACK_LIST for knob 3
        double start;
        int steps;
        double expected;
        juce::uint32 colour;
        const char* transaction;
    };

    // The cases show gain moving 1 dB per step within -60 to +6, and pan 0.02 per step within -1
    // to 1 (5 steps give 0.1; -80 from 0.2 would be -1.4); knob 3 sets the master gain on
    // TRACK_LIST even with no track armed.
    const Case cases[] {
        { "gain +10 at -55 dB", true, 0, ModelIds::gain, -55.0, 10, -45.0, LoopPage::gainColour (-45.0f, colourPalette::blue).getARGB(), "TRACK 1 gain" },
        { "gain +10 at +3 dB stops at +6", true, 0, ModelIds::gain, 3.0, 10, 6.0, 0xff00a4da, "TRACK 1 gain" },
        { "gain -10 at -55 dB stops at -60", true, 0, ModelIds::gain, -55.0, -10, -60.0, 0xff000000, "TRACK 1 gain" },
        { "pan +5 at the centre", true, 1, ModelIds::pan, 0.0, 5, 0.1, 0xff001015, "TRACK 1 pan" },
        { "pan -80 at 0.2 stops hard left", true, 1, ModelIds::pan, 0.2, -80, -1.0, 0xff00a4da, "TRACK 1 pan" },
        { "master +4 at 0 dB", true, 3, ModelIds::gain, 0.0, 4, 4.0, LoopPage::gainColour (4.0f, colourPalette::offWhite).getARGB(), "TRACK_LIST gain" },
        { "master -100 stops at -60", false, 3, ModelIds::gain, 0.0, -100, -60.0, 0xff000000, "TRACK_LIST gain" },
    };

    addTrack (0);
    // Two unarmed tracks; each case arms track 1 or not, so the transaction names read TRACK 1.
    addTrack (0);
    build();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        showPage (Page::keyboard);
        // Knob 3 edits the track list; knobs 0 and 1 edit track 1.
        auto node = c.knob == 3 ? trackList : track (1);
        node.setProperty (c.property, c.start, nullptr);
        track (1).setProperty (ModelIds::arm, c.armed, nullptr);
        // The history is cleared so the single undo below reverts exactly this case's turn.
        undoManager.clearUndoHistory();
        showPage (Page::loop);

        // Five seconds on, so this turn cannot join the previous case's undo step.
        now += 5000;
        turn (c.knob, c.steps);
        EXPECT_NEAR ((double) node[c.property], c.expected, 1.0e-6);
        EXPECT_EQ (knobColour (c.knob).getARGB(), c.colour);
        EXPECT_EQ ((int) control (ModelIds::KNOB_LIST, c.knob)[ModelIds::value], 0);
        EXPECT_EQ (undoManager.getCurrentTransactionName(), c.transaction);
        EXPECT_TRUE (undoManager.undo());
        EXPECT_NEAR ((double) node[c.property], c.start, 1.0e-6);
    }
}

TEST_F (LoopPageTest, WithoutAnArmedTrackKnobsZeroToTwoAreDarkAndKeepTheirSteps)
{
    addTrack (0);
    build();
    showPage (Page::loop);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (knobColour (i), black) << i;

    // With no armed track the steps pile up in the knob's value instead of being applied.
    turn (0, 4);
    turn (1, 2);
    turn (2, 7);
    EXPECT_EQ ((double) track (0)[ModelIds::gain], 0.0);
    EXPECT_EQ ((double) track (0)[ModelIds::pan], 0.0);
    EXPECT_EQ ((int) control (ModelIds::KNOB_LIST, 0)[ModelIds::value], 4);

    // Knob 3 still sets the master gain.
    turn (3, -2);
    EXPECT_EQ ((double) trackList[ModelIds::gain], -2.0);

    // Once a track is armed the next turn applies the accumulated steps too.
    track (0).setProperty (ModelIds::arm, true, nullptr);
    EXPECT_EQ (knobColour (0), LoopPage::gainColour (0.0f, colourPalette::blue));
    turn (0, 1);
    // The 4 steps kept from before plus this 1 give 5 dB.
    EXPECT_EQ ((double) track (0)[ModelIds::gain], 5.0);
    EXPECT_EQ (knobColour (0), LoopPage::gainColour (5.0f, colourPalette::blue));
    // Knob 2 does nothing on this page, whatever is armed.
    EXPECT_EQ (knobColour (2), black);
    EXPECT_EQ ((int) control (ModelIds::KNOB_LIST, 2)[ModelIds::value], 7);
}

TEST_F (LoopPageTest, TurnsOfOneKnobWithinASecondAreOneUndoStep)
{
    addTrack (0, true);
    build();
    showPage (Page::loop);

    // 3 and 2 steps 500 ms apart join into 5 dB; the step 1500 ms later is a second undo step.
    turn (0, 3);
    now += 500;
    turn (0, 2);
    now += 1500;
    turn (0, 1);
    EXPECT_EQ ((double) track (0)[ModelIds::gain], 6.0);

    undoManager.undo();
    EXPECT_EQ ((double) track (0)[ModelIds::gain], 5.0);
    undoManager.undo();
    EXPECT_EQ ((double) track (0)[ModelIds::gain], 0.0);
}

TEST_F (LoopPageTest, AClipPadHeldOneSecondStopsAndDeletesTheClipAsOneUndoStep)
{
    addTrack (3);
    addTrack (1);
    build();
    showPage (Page::loop);
    auto doomed = clip (0, 1);
    // The clip is playing and requested; these flags are set without the undo manager, before the
    // history is cleared.
    doomed.setProperty (ModelIds::launch, true, nullptr);
    doomed.setProperty (ModelIds::launchFromRemote, true, nullptr);
    doomed.setProperty (ModelIds::play, true, nullptr);
    undoManager.clearUndoHistory();

    setDown (ModelIds::PAD_LIST, 2, true);
    // Clip 1 of track 0 sits on pad 2: the track pad is 0 and its clips are on 1 to 3.
    auto& held = pads().getClipPad (0, 1);
    ASSERT_TRUE (held.isHoldRunning());
    // One tick short of the hold time nothing is deleted; the next tick deletes.
    tick (LongPressPad::holdTicks - 1);
    ASSERT_EQ (numClips (0), 3) << "not yet";
    tick(); // the hold time has passed

    // The deleted clip's launch, request and play flags are all cleared, and the layout closes up
    // at once.
    EXPECT_EQ (numClips (0), 2);
    EXPECT_FALSE ((bool) doomed[ModelIds::launch]);
    EXPECT_FALSE ((bool) doomed[ModelIds::launchFromRemote]);
    EXPECT_FALSE ((bool) doomed[ModelIds::play]);
    // Laid out again at once: the last clip moved onto the held pad.
    EXPECT_EQ (padOf (pads().getClipPad (0, 1).getPad()), 2);
    EXPECT_EQ (padColour (3), black);

    // The release that follows toggles nothing, not even the clip now on that pad.
    setDown (ModelIds::PAD_LIST, 2, false);
    EXPECT_FALSE ((bool) clip (0, 1)[ModelIds::launchFromRemote]);

    // Exactly one undo step: it restores the clip in place, pad 3 lights again and nothing is left
    // to undo.
    EXPECT_TRUE (undoManager.canUndo());
    undoManager.undo();
    EXPECT_FALSE (undoManager.canUndo());
    ASSERT_EQ (numClips (0), 3);
    EXPECT_EQ (clip (0, 1), doomed);
    EXPECT_EQ (padOf (pads().getClipPad (0, 1).getPad()), 2);
    EXPECT_EQ (padColour (3), colourPalette::orange);
}

TEST_F (LoopPageTest, ATrackPadHeldOneSecondDeletesTheTrackAndTheTracksBelowMoveUp)
{
    // Track 0 has pads 0 to 2, track 1 pads 6 and 7, and track 2 pad 11.
    addTrack (2);
    addTrack (1);
    addTrack (0);
    build();
    showPage (Page::loop);
    clip (0, 0).setProperty (ModelIds::launch, true, nullptr);
    undoManager.clearUndoHistory();
    const auto doomed = track (0);

    // Holding the track pad deletes track 0: its clip's launch flag is cleared, the other tracks
    // move up a row, pads 2 and 11 go dark and the knob list shrinks to two tracks.
    setDown (ModelIds::PAD_LIST, 0, true);
    holdTimePasses();

    ASSERT_EQ (trackList.getNumChildren(), 2);
    EXPECT_FALSE ((bool) doomed.getChildWithName (ModelIds::CLIP_LIST).getChild (0)[ModelIds::launch]);
    EXPECT_EQ (padOf (pads().getTrackPad (0).getPad()), 0);
    EXPECT_EQ (padOf (pads().getClipPad (0, 0).getPad()), 1);
    EXPECT_EQ (padOf (pads().getTrackPad (1).getPad()), 6);
    EXPECT_EQ (padColour (2), black);
    EXPECT_EQ (padColour (11), black);
    EXPECT_EQ (menu->getKnobList().getNumTrackKnobLists(), 2);

    // The release arms nothing: the track now on PAD 0 did not see the press.
    setDown (ModelIds::PAD_LIST, 0, false);
    EXPECT_FALSE ((bool) track (0)[ModelIds::arm]);

    // One undo restores the track and the original layout.
    undoManager.undo();
    ASSERT_EQ (trackList.getNumChildren(), 3);
    EXPECT_EQ (track (0), doomed);
    EXPECT_EQ (padOf (pads().getClipPad (0, 1).getPad()), 2);
    EXPECT_EQ (padOf (pads().getTrackPad (2).getPad()), 11);
}

TEST_F (LoopPageTest, APressWhoseClipIsDeletedMeanwhileDoesNothing)
{
    addTrack (2);
    build();
    showPage (Page::loop);

    // The editor deletes the clip while its pad is held: the pad object goes with it, and
    // the clip that moves onto the pad did not see the press.
    setDown (ModelIds::PAD_LIST, 1, true);
    // The deletion goes through the undo manager in a transaction of its own, as an editor's edit
    // would.
    undoManager.beginNewTransaction();
    clip (0, 0).getParent().removeChild (0, &undoManager);
    ASSERT_EQ (pads().getNumClipPads (0), 1);
    EXPECT_FALSE (pads().getClipPad (0, 0).isHoldRunning());
    setDown (ModelIds::PAD_LIST, 1, false);
    EXPECT_FALSE ((bool) clip (0, 0)[ModelIds::launchFromRemote]);
    EXPECT_EQ (numClips (0), 1);
}

TEST_F (LoopPageTest, LeavingThePageCancelsAPendingPressAndChangesNoColour)
{
    addTrack (1, true);
    build();
    showPage (Page::loop);
    // A pending press on clip pad 1; leaving the page cancels the hold and the pending press and
    // keeps the pad and knob colours, and the later release requests nothing.
    setDown (ModelIds::PAD_LIST, 1, true);
    ASSERT_TRUE (pads().getClipPad (0, 0).isHoldRunning());

    const auto knob0 = knobColour (0);
    showPage (Page::keyboard);
    EXPECT_FALSE (pads().getClipPad (0, 0).isHoldRunning());
    EXPECT_FALSE (pads().getClipPad (0, 0).isPressPending());
    EXPECT_EQ (padColour (1), colourPalette::orange);
    EXPECT_EQ (knobColour (0), knob0);

    setDown (ModelIds::PAD_LIST, 1, false);
    EXPECT_FALSE ((bool) clip (0, 0)[ModelIds::launchFromRemote]);
    EXPECT_EQ (numClips (0), 1);
}
