// SPDX-License-Identifier: GPL-3.0-or-later
// The scene and scene-loop pages on a project tree of their own. Without the engine, requesting
// one scene does not withdraw the others' requests, and the snapshots keep what is written.
#include "PageTestFixture.h"
#include "surface/SceneLoopPage.h"
#include "surface/ScenePage.h"

#include <map>

namespace
{
using colourPalette::black;

struct ScenePageTest : public PageTestFixture
{
    // The handle shares the node under the fixture's root, so setting the playhead's properties
    // here is what the pages see; the base fixture is built first, so root already holds the
    // PLAYHEAD child.
    juce::ValueTree playhead { root.getChildWithName (ModelIds::PLAYHEAD) };

    // Appended with no undo manager, so setting up scenes leaves the undo history empty for the
    // undo checks that follow; the handle returned is the node in the list, so its properties can
    // be watched later.
    juce::ValueTree addScene()
    {
        auto scene = ModelDefaults::createScene();
        sceneList.appendChild (scene, nullptr);
        return scene;
    }

    // Each clip is the same empty MIDI loop with the default time signature; the track joins the
    // list only once its clips are in place, so the pages meet it complete.
    juce::ValueTree addTrack (int numClips)
    {
        auto track = ModelDefaults::createTrack ("Trelin Test Synth", "VST3");
        for (int i = 0; i < numClips; ++i)
            track.getChildWithName (ModelIds::CLIP_LIST)
                .appendChild (ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop ({}, 3840.0, 0.0), ModelDefaults::createTimeSig(), 0),
                              nullptr);
        trackList.appendChild (track, nullptr);
        return track;
    }

    // Returns an invalid tree when the index is out of range, as juce::ValueTree::getChild does.
    juce::ValueTree scene (int i) const { return sceneList.getChild (i); }
    juce::ValueTree clip (int t, int c) const { return trackList.getChild (t).getChildWithName (ModelIds::CLIP_LIST).getChild (c); }
    // Snapshot slot s belongs to scene s: trackSnap (2, 1) is track 2's entry for scene 1.
    juce::ValueTree trackSnap (int t, int s) const { return trackList.getChild (t).getChildWithName (ModelIds::TRACK_SNAP_LIST).getChild (s); }
    juce::ValueTree clipSnap (int t, int c, int s) const { return clip (t, c).getChildWithName (ModelIds::CLIP_SNAP_LIST).getChild (s); }
    // The scene page's pad list, for checking the hold and blink state of one scene's pad.
    ScenePadList& scenePads() { return page<SceneMenu> (Page::scene).getPadList(); }

    // The whole surface as ARGB values, black except the pads listed; for example { { 0, yellow }
    // } gives numPads entries, all black except entry 0.
    static std::vector<juce::uint32> picture (const std::map<int, juce::Colour>& lit)
    {
        std::vector<juce::uint32> expected ((size_t) ModelDefaults::numPads, black.getARGB());
        for (auto& [pad, colour] : lit)
            expected[(size_t) pad] = colour.getARGB();
        return expected;
    }

    // Written without undo, so changing the beat between cases never touches the history.
    void setTimeSig (int numerator, int denominator)
    {
        auto timeSig = playhead.getChildWithName (ModelIds::TIME_SIG);
        timeSig.setProperty (ModelIds::numerator, numerator, nullptr);
        timeSig.setProperty (ModelIds::denominator, denominator, nullptr);
    }
};
} // namespace

// The row starts step alternately by 6 and 5 pads. With 3 scenes, pads 0, 6 and 11 are orange and
// the yellow new-scene pad takes the next row start, 17. With all 11 rows filled, no row is left
// for the new-scene pad.
TEST_F (ScenePageTest, ScenePadsLieOnTheFirstPadOfTheirRowsWithTheNewScenePadAfterThem)
{
    struct Case
    {
        int scenes;
        std::map<int, juce::Colour> lit;
    };
    const int rowStarts[] { 0, 6, 11, 17, 22, 28, 33, 39, 44, 50, 55 };
    std::map<int, juce::Colour> three { { 0, colourPalette::orange }, { 6, colourPalette::orange }, { 11, colourPalette::orange }, { 17, colourPalette::yellow } };
    std::map<int, juce::Colour> eleven;
    for (int start : rowStarts)
        eleven[start] = colourPalette::orange;

    // The cases grow, so the while loop only ever adds scenes; with no scenes, the new-scene pad
    // alone lights pad 0.
    const Case cases[] { { 0, { { 0, colourPalette::yellow } } }, { 3, three }, { 11, eleven } };
    for (const auto& c : cases)
    {
        while (sceneList.getNumChildren() < c.scenes)
            addScene();
        build();
        pressButton (RemoteButtonIndex::scene);
        EXPECT_EQ (shownPage(), Page::scene);
        EXPECT_EQ (padPicture(), picture (c.lit)) << c.scenes << " scenes";
        releaseButton (RemoteButtonIndex::scene);
        // Dropping the pages and menu buttons lets the next build() lay out the larger scene list
        // from scratch.
        pages.reset();
        menuButtons.reset();
    }
}

TEST_F (ScenePageTest, TapsRequestWithdrawAndStopAndTheNewScenePadAppendsAsOneUndoStep)
{
    auto first = addScene();
    auto second = addScene();
    build();
    pressButton (RemoteButtonIndex::scene);
    // With no request, the loop button stays dark; it turns green while any scene is requested.
    EXPECT_EQ (buttonColour (RemoteButtonIndex::loop), black);
    EXPECT_EQ (buttonColour (RemoteButtonIndex::scene), colourPalette::yellow);

    tapPad (6);
    EXPECT_TRUE ((bool) second[ModelIds::launchFromRemote]);
    EXPECT_EQ (padColour (6), colourPalette::green);
    EXPECT_EQ (buttonColour (RemoteButtonIndex::loop), colourPalette::green);
    tapPad (6);
    EXPECT_FALSE ((bool) second[ModelIds::launchFromRemote]);
    EXPECT_EQ (padColour (6), colourPalette::orange);
    EXPECT_EQ (buttonColour (RemoteButtonIndex::loop), black);

    // A playing scene with no launch pending is stopped; its request is left alone.
    first.setProperty (ModelIds::play, true, nullptr);
    // Scene 0 is playing with no launch pending, so the tap stops it rather than requesting it.
    tapPad (0);
    EXPECT_FALSE ((bool) first[ModelIds::play]);
    EXPECT_FALSE ((bool) first[ModelIds::launchFromRemote]);
    // Neither the request toggles nor the stop reach the undo history.
    EXPECT_FALSE (undoManager.canUndo());

    // With two scenes, pad 11 is the new-scene pad; the appended scene takes it and the new-scene
    // pad moves on to 17.
    tapPad (11);
    ASSERT_EQ (sceneList.getNumChildren(), 3);
    EXPECT_EQ (padColour (11), colourPalette::orange);
    EXPECT_EQ (padColour (17), colourPalette::yellow);
    // The append is a single step, so one undo restores the two-scene layout.
    EXPECT_TRUE (undoManager.undo());
    EXPECT_EQ (sceneList.getNumChildren(), 2);
    EXPECT_EQ (padColour (11), colourPalette::yellow);
    EXPECT_EQ (padColour (17), black);
}

TEST_F (ScenePageTest, HoldingAScenePadDeletesItAndUndoBringsItBackAtItsIndex)
{
    addScene();
    auto doomed = addScene();
    auto below = addScene();
    build();
    pressButton (RemoteButtonIndex::scene);
    // Scene 1 is requested and playing before the hold, so the undo below can show that both are
    // cleared on its return.
    tapPad (6);
    doomed.setProperty (ModelIds::play, true, nullptr);

    pressPad (6);
    // Scene index 1 sits on pad 6; its hold timer starts on the press.
    auto& held = scenePads().getScenePad (1);
    ASSERT_TRUE (held.isHoldRunning());
    holdTimePasses();
    ASSERT_EQ (sceneList.getNumChildren(), 2);
    EXPECT_EQ (scene (1), below);
    EXPECT_EQ (padColour (6), colourPalette::orange) << "the scene below moved up";
    EXPECT_EQ (padColour (11), colourPalette::yellow);
    releasePad (6);
    // The hold has already acted, so the release must not toggle the scene that moved onto the
    // pad.
    EXPECT_FALSE ((bool) below[ModelIds::launchFromRemote]) << "the release of the held pad is ignored";

    ASSERT_TRUE (undoManager.undo());
    ASSERT_EQ (sceneList.getNumChildren(), 3);
    EXPECT_EQ (scene (1), doomed);
    // The restored scene comes back at index 1, neither playing nor requested.
    EXPECT_FALSE ((bool) doomed[ModelIds::play]);
    EXPECT_FALSE ((bool) doomed[ModelIds::launchFromRemote]);
    EXPECT_EQ (padColour (6), colourPalette::orange);
    EXPECT_EQ (padColour (17), colourPalette::yellow);

    // A press shorter than the hold toggles instead.
    pressPad (0);
    releasePad (0);
    EXPECT_TRUE ((bool) scene (0)[ModelIds::launchFromRemote]);
    EXPECT_EQ (sceneList.getNumChildren(), 3);
}

TEST_F (ScenePageTest, ReleasingButtonFourLaunchesTheRequestsAndButtonThreeOpensTheSceneLoopPage)
{
    auto first = addScene();
    auto second = addScene();
    build();

    pressButton (RemoteButtonIndex::scene);
    // Button 3 opens the scene-loop page only while a scene is requested.
    pressButton (RemoteButtonIndex::loop);
    EXPECT_EQ (shownPage(), Page::scene) << "no request, no scene-loop page";
    releaseButton (RemoteButtonIndex::loop);
    tapPad (6);
    pressButton (RemoteButtonIndex::loop);
    EXPECT_EQ (shownPage(), Page::sceneLoop);

    // Button 4 released on page 6: page 0, nothing launched.
    releaseButton (RemoteButtonIndex::scene);
    // Leaving from the scene-loop page drops back to the keyboard page without launching.
    EXPECT_EQ (shownPage(), Page::keyboard);
    EXPECT_FALSE ((bool) second[ModelIds::launch]);
    releaseButton (RemoteButtonIndex::loop);

    pressButton (RemoteButtonIndex::scene);
    releaseButton (RemoteButtonIndex::scene);
    EXPECT_EQ (shownPage(), Page::keyboard);
    // Released on the scene page, button 4 launches only the requested scene.
    EXPECT_TRUE ((bool) second[ModelIds::launch]);
    EXPECT_FALSE ((bool) first[ModelIds::launch]);
}

TEST_F (ScenePageTest, APlayingScenesPadBlinksWithTheBeat)
{
    struct Case
    {
        const char* what;
        int numerator, denominator;
        double beat;
    };
    // The beat halves each time the denominator doubles: 4 gives 960, 8 gives 480, 2 gives 1920. A
    // denominator that is not one of these falls back to a quarter note.
    const Case cases[] {
        { "4/4", 4, 4, 960.0 },
        { "6/8", 6, 8, 480.0 },
        { "3/2", 3, 2, 1920.0 },
        // No note value of its own: beats in quarter notes, never of length 0.
        { "5/3", 5, 3, 960.0 },
        { "7/0", 7, 0, 960.0 },
    };

    auto scene0 = addScene();
    build();
    for (const auto& c : cases)
    {
        setTimeSig (c.numerator, c.denominator);
        playhead.setProperty (ModelIds::ticksFreerun, 0.0, nullptr);
        // The blink runs only while the scene plays with no launch pending, so both are set afresh
        // for each case.
        scene0.setProperty (ModelIds::play, true, nullptr);
        scene0.setProperty (ModelIds::launch, false, nullptr);
        pressButton (RemoteButtonIndex::scene);
        auto& pad = scenePads().getScenePad (0);
        EXPECT_TRUE (pad.isBlinkRunning()) << c.what;
        EXPECT_EQ (ScenePage::beatLengthTicks (TimeSig (playhead.getChildWithName (ModelIds::TIME_SIG))), c.beat) << c.what;

        struct Step
        {
            double ticks;
            juce::Colour colour;
        };
        // Green for the first half of each beat, orange for the second. In 4/4 (b = 960): 1 and
        // 384 are green, 576 orange, 961 green, 1536 orange, 2881 green.
        const double b = c.beat;
        const Step steps[] {
            { 1.0, colourPalette::green }, // past beat 0
            { b * 0.4, colourPalette::green },
            { b * 0.6, colourPalette::orange }, // less than half a beat to the next
            { b + 1.0, colourPalette::green },
            { b * 1.6, colourPalette::orange },
            { b * 3.0 + 1.0, colourPalette::green },
        };
        for (const auto& step : steps)
        {
            playhead.setProperty (ModelIds::ticksFreerun, step.ticks, nullptr);
            tick();
            EXPECT_EQ (padColour (0), step.colour) << c.what << " at " << step.ticks;
        }

        // The transport starts again: the free-running count restarts and so does the blink.
        playhead.setProperty (ModelIds::play, true, nullptr);
        // On its own 0.6 of a beat would fall in the orange half; the restart brings the pad back
        // to green.
        playhead.setProperty (ModelIds::ticksFreerun, b * 0.6, nullptr);
        tick();
        EXPECT_EQ (padColour (0), colourPalette::green) << c.what << " after the restart";
        playhead.setProperty (ModelIds::play, false, nullptr);
        // Even when the restart is seen only through the count falling back.
        playhead.setProperty (ModelIds::ticksFreerun, b * 5.0 + 1.0, nullptr);
        tick();
        playhead.setProperty (ModelIds::ticksFreerun, b * 0.6, nullptr);
        tick();
        playhead.setProperty (ModelIds::ticksFreerun, b + 1.0, nullptr);
        tick();
        EXPECT_EQ (padColour (0), colourPalette::green) << c.what << " after the count fell back";
        playhead.setProperty (ModelIds::ticksFreerun, b * 1.6, nullptr);
        tick();
        EXPECT_EQ (padColour (0), colourPalette::orange) << c.what << " after the count fell back";

        // A launch pending, or the scene stopped: the request colour.
        scene0.setProperty (ModelIds::launch, true, nullptr);
        tick();
        EXPECT_EQ (padColour (0), colourPalette::orange) << c.what;
        releaseButton (RemoteButtonIndex::scene);
        // Leaving the page stops the blink timer.
        EXPECT_FALSE (pad.isBlinkRunning()) << c.what;
    }
}

//==============================================================================
TEST_F (ScenePageTest, TheSceneLoopPageShowsAndTogglesTheRequestedScenesSnapshotOneUndoStepEach)
{
    addScene();
    auto requested = addScene();
    // Tracks with 3, 0 and 7 clips. Track 2 is armed for scene 1, and track 0's clip 1 is marked
    // to launch with scene 1.
    addTrack (3);
    addTrack (0);
    addTrack (7);
    trackSnap (2, 1).setProperty (ModelIds::arm, true, nullptr);
    clipSnap (0, 1, 1).setProperty (ModelIds::launch, true, nullptr);
    build();

    pressButton (RemoteButtonIndex::scene);
    tapPad (6);
    pressButton (RemoteButtonIndex::loop);
    ASSERT_EQ (shownPage(), Page::sceneLoop);

    // Each track's pad starts a row at 0, 6 and 11 and is followed by its clips' pads: navy for
    // unarmed, blue for armed, green for a marked clip and orange for an unmarked one. Track 2's
    // seven clips run on from 12 to 18.
    std::map<int, juce::Colour> lit { { 0, colourPalette::navy }, { 1, colourPalette::orange }, { 2, colourPalette::green },
                                      { 3, colourPalette::orange }, { 6, colourPalette::navy }, { 11, colourPalette::blue } };
    for (int pad = 12; pad <= 18; ++pad)
        lit[pad] = colourPalette::orange;
    EXPECT_EQ (padPicture(), picture (lit));
    // Of all the buttons up to up, only loop (green) and scene (yellow) are lit.
    for (int i = 0; i <= RemoteButtonIndex::up; ++i)
    {
        const auto expected = i == RemoteButtonIndex::loop ? colourPalette::green : i == RemoteButtonIndex::scene ? colourPalette::yellow : black;
        EXPECT_EQ (buttonColour (i), expected) << i;
    }

    // Cleared so that the two undos below count only the taps, one step for each.
    undoManager.clearUndoHistory();
    tapPad (0);
    EXPECT_TRUE ((bool) trackSnap (0, 1)[ModelIds::arm]);
    // The tap writes only the requested scene's slot, slot 1.
    EXPECT_FALSE ((bool) trackSnap (0, 0)[ModelIds::arm]) << "another scene's entry";
    EXPECT_EQ (padColour (0), colourPalette::blue);
    tapPad (2);
    EXPECT_FALSE ((bool) clipSnap (0, 1, 1)[ModelIds::launch]);
    EXPECT_EQ (padColour (2), colourPalette::orange);

    // The first undo reverts only the clip toggle and leaves the arm in place.
    ASSERT_TRUE (undoManager.undo());
    EXPECT_TRUE ((bool) clipSnap (0, 1, 1)[ModelIds::launch]);
    EXPECT_TRUE ((bool) trackSnap (0, 1)[ModelIds::arm]);
    ASSERT_TRUE (undoManager.undo());
    EXPECT_FALSE ((bool) trackSnap (0, 1)[ModelIds::arm]);
    EXPECT_EQ (padColour (0), colourPalette::navy);

    // A clip recorded while the page is shown appears at once.
    trackList.getChild (1).getChildWithName (ModelIds::CLIP_LIST)
        .appendChild (ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop ({}, 3840.0, 0.0), ModelDefaults::createTimeSig(), 0), nullptr);
    // Track 1 has no clips, so its first clip takes pad 7, next to its track pad at 6.
    EXPECT_EQ (padColour (7), colourPalette::orange);

    // Button 3 released: the scene page; button 4 released there: launched.
    releaseButton (RemoteButtonIndex::loop);
    EXPECT_EQ (shownPage(), Page::scene);
    EXPECT_EQ (padColour (6), colourPalette::green);
    // Returning to the scene page keeps the request (pad 6 green) and launches nothing.
    EXPECT_FALSE ((bool) requested[ModelIds::launch]);
}

TEST_F (ScenePageTest, ACellOfASceneBeyondTheSnapshotSlotsBeginsNoTransactionAndWritesNothing)
{
    for (int i = 0; i < 12; ++i)
        addScene();
    addTrack (1);
    build();

    // With twelve scenes the twelfth pad list still has a track pad, but its snapshot nodes are
    // invalid.
    auto& twelfth = page<SceneLoopMenu> (Page::sceneLoop).getPadList (11);
    ASSERT_EQ (twelfth.getNumTrackPads(), 1);
    EXPECT_FALSE (twelfth.getTrackPad (0).getNode().isValid());
    EXPECT_FALSE (twelfth.getClipPad (0, 0).getNode().isValid());

    // The twelfth scene has no pad on page 5; its request is made in the window.
    sceneList.getChild (11).setProperty (ModelIds::launchFromRemote, true, nullptr);
    pressButton (RemoteButtonIndex::scene);
    pressButton (RemoteButtonIndex::loop);
    ASSERT_EQ (shownPage(), Page::sceneLoop);
    EXPECT_EQ (padColour (0), colourPalette::navy);
    EXPECT_EQ (padColour (1), colourPalette::orange);

    // A knob turn's open transaction stays open: the presses begin none.
    undoManager.clearUndoHistory();
    // The open transaction stands for a knob turn under way; the taps must neither close it nor
    // add to it.
    undoManager.beginNewTransaction ("PLAYHEAD bpm");
    root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::bpm, 121.0, &undoManager);
    // A deep copy, so isEquivalentTo can show that the taps changed nothing in the tracks.
    const auto before = trackList.createCopy();
    tapPad (0);
    tapPad (1);
    EXPECT_EQ (undoManager.getCurrentTransactionName(), "PLAYHEAD bpm");
    EXPECT_EQ (undoManager.getNumActionsInCurrentTransaction(), 1);
    EXPECT_TRUE (trackList.isEquivalentTo (before));
    EXPECT_EQ (padColour (0), colourPalette::navy);
}

TEST_F (ScenePageTest, AfterADeletionTheSceneLoopPageEditsTheMovedScenesOwnEntries)
{
    addScene();
    auto moved = addScene();
    addTrack (0);
    build();

    pressButton (RemoteButtonIndex::scene);
    pressPad (0);
    holdTimePasses();
    // This release follows a hold, so it toggles nothing.
    releasePad (0);
    ASSERT_EQ (sceneList.getChild (0), moved);

    tapPad (0);
    pressButton (RemoteButtonIndex::loop);
    ASSERT_EQ (shownPage(), Page::sceneLoop);
    // The moved scene now has index 0, so the arm goes to slot 0 and not to its former slot 1.
    tapPad (0);
    EXPECT_TRUE ((bool) trackSnap (0, 0)[ModelIds::arm]);
    EXPECT_FALSE ((bool) trackSnap (0, 1)[ModelIds::arm]);
}

TEST_F (ScenePageTest, ButtonThreeFollowsTheRequestsAlsoWhenTheRequestedSceneGoesOrComesBack)
{
    build();
    pressButton (RemoteButtonIndex::scene);
    // With no scenes, pad 0 is the new-scene pad; after the append, pad 0 holds the new scene.
    tapPad (0); // a new scene, one undo step
    tapPad (0); // requested
    ASSERT_EQ (buttonColour (RemoteButtonIndex::loop), colourPalette::green);

    // Undoing the append removes the requested scene, so the loop button goes dark and no longer
    // opens the page.
    ASSERT_TRUE (undoManager.undo());
    ASSERT_EQ (sceneList.getNumChildren(), 0);
    EXPECT_EQ (buttonColour (RemoteButtonIndex::loop), black);
    pressButton (RemoteButtonIndex::loop);
    EXPECT_EQ (shownPage(), Page::scene);
    releaseButton (RemoteButtonIndex::loop);

    // The redo brings the scene back as it went, requested.
    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (buttonColour (RemoteButtonIndex::loop), colourPalette::green);
    pressButton (RemoteButtonIndex::loop);
    EXPECT_EQ (shownPage(), Page::sceneLoop);
}

TEST_F (ScenePageTest, TheSceneLoopPageGoesBackToTheScenePageWhenItsSceneGoes)
{
    addScene();
    addTrack (1);
    build();
    pressButton (RemoteButtonIndex::scene);
    tapPad (6); // a second scene, one undo step
    tapPad (6);
    pressButton (RemoteButtonIndex::loop);
    ASSERT_EQ (shownPage(), Page::sceneLoop);

    // Another scene removed from the window: the page stays on its own scene, at its new index.
    sceneList.addChild (ModelDefaults::createScene(), 0, nullptr);
    ASSERT_EQ (shownPage(), Page::sceneLoop);
    sceneList.removeChild (0, nullptr);
    EXPECT_EQ (shownPage(), Page::sceneLoop);
    tapPad (1);
    // Pad 1 is track 0's clip 0, written in slot 1, the shown scene's index after the shifts.
    EXPECT_TRUE ((bool) clipSnap (0, 0, 1)[ModelIds::launch]);

    // Its own scene undone away: the scene page with its present scenes and buttons.
    undoManager.beginNewTransaction();
    ASSERT_TRUE (undoManager.undo()); // the clip's snapshot toggle
    ASSERT_TRUE (undoManager.undo()); // the scene's addition
    ASSERT_EQ (sceneList.getNumChildren(), 1);
    EXPECT_EQ (shownPage(), Page::scene);
    EXPECT_EQ (padPicture(), picture ({ { 0, colourPalette::orange }, { 6, colourPalette::yellow } }));
    EXPECT_EQ (buttonColour (RemoteButtonIndex::loop), black);
    EXPECT_EQ (buttonColour (RemoteButtonIndex::scene), colourPalette::yellow);

    // The pads work again at once; the held buttons' releases end as on the scene page.
    tapPad (0);
    EXPECT_TRUE ((bool) scene (0)[ModelIds::launchFromRemote]);
    releaseButton (RemoteButtonIndex::loop);
    EXPECT_EQ (shownPage(), Page::scene);
    releaseButton (RemoteButtonIndex::scene);
    EXPECT_EQ (shownPage(), Page::keyboard);
}

TEST_F (ScenePageTest, AHoldOutlivesARelayoutThatLeavesItsSceneOnThePadHeld)
{
    addScene();
    auto second = addScene();
    build();
    pressButton (RemoteButtonIndex::scene);

    // A scene added from the window below: scene 0 keeps pad 0, and the hold goes on.
    pressPad (0);
    // Kept so the deletion can be checked after the hold, since index 0 changes owner.
    auto first = scene (0);
    sceneList.appendChild (ModelDefaults::createScene(), nullptr);
    ASSERT_EQ (padColour (17), colourPalette::yellow);
    auto& held = scenePads().getScenePad (0);
    ASSERT_TRUE (held.isPressPending());
    ASSERT_TRUE (held.isHoldRunning());
    holdTimePasses();
    ASSERT_EQ (sceneList.getNumChildren(), 2);
    // getChildWithName returns the first SCENE child, which is no longer the held scene.
    EXPECT_FALSE (sceneList.getChildWithName (ModelIds::SCENE) == first);
    releasePad (0);

    // So does a tap.
    pressPad (0);
    // The scene appended during the tap leaves scene 0 on pad 0, so the release still requests it.
    sceneList.appendChild (ModelDefaults::createScene(), nullptr);
    releasePad (0);
    EXPECT_TRUE ((bool) second[ModelIds::launchFromRemote]);

    // A scene removed above the held one moves it to another pad, away from the finger: the
    // hold ends there, and the release reaches the pad's new scene, which saw no press.
    pressPad (6);
    auto& moved = scenePads().getScenePad (1);
    const auto movedScene = scene (1);
    // Removing scene 0 moves the held scene from pad 6 to pad 0, so its press is no longer
    // pending.
    sceneList.removeChild (0, nullptr);
    EXPECT_FALSE (moved.isPressPending());
    holdTimePasses();
    // The hold time passes without deleting it; it stays, at index 0.
    EXPECT_EQ (sceneList.indexOf (movedScene), 0);
    releasePad (6);
    // The release reaches the scene that now sits on pad 6, which saw no press, so nothing is
    // requested.
    EXPECT_FALSE ((bool) scene (1)[ModelIds::launchFromRemote]);
}

TEST_F (ScenePageTest, ATapStopsOnlyAScenePlayingWithNoLaunchPending)
{
    struct Case
    {
        bool play, launch, requested;
        bool playAfter, requestedAfter;
    };
    // A playing scene with no launch pending is stopped and its request left as it was. Otherwise
    // the tap toggles the request and leaves play alone. The launch flag is never written.
    const Case cases[] {
        { true, false, false, false, false },
        { true, false, true, false, true },
        { true, true, false, true, true },
        { true, true, true, true, false },
        { false, true, false, false, true },
        { false, false, true, false, false },
    };

    auto target = addScene();
    build();
    pressButton (RemoteButtonIndex::scene);
    for (const auto& c : cases)
    {
        // Every case writes all three properties first, so nothing carries over between cases on
        // the shared scene.
        SCOPED_TRACE (testing::Message() << "play " << c.play << ", launch " << c.launch << ", requested " << c.requested);
        target.setProperty (ModelIds::play, c.play, nullptr);
        target.setProperty (ModelIds::launch, c.launch, nullptr);
        target.setProperty (ModelIds::launchFromRemote, c.requested, nullptr);
        tapPad (0);
        EXPECT_EQ ((bool) target[ModelIds::play], c.playAfter);
        EXPECT_EQ ((bool) target[ModelIds::launchFromRemote], c.requestedAfter);
        EXPECT_EQ ((bool) target[ModelIds::launch], c.launch);
    }
}

TEST_F (ScenePageTest, ReleasingButtonFourStopsALaunchedSceneThatIsNotRequested)
{
    auto launched = addScene();
    auto requested = addScene();
    // Scene 0 is launched and playing but not requested from the surface.
    launched.setProperty (ModelIds::launch, true, nullptr);
    launched.setProperty (ModelIds::play, true, nullptr);
    build();

    pressButton (RemoteButtonIndex::scene);
    tapPad (6);
    ASSERT_FALSE ((bool) launched[ModelIds::launchFromRemote]);
    // The release launches the requested scene and withdraws the launch of any scene that is not
    // requested.
    releaseButton (RemoteButtonIndex::scene);
    EXPECT_FALSE ((bool) launched[ModelIds::launch]);
    EXPECT_TRUE ((bool) requested[ModelIds::launch]);
}
