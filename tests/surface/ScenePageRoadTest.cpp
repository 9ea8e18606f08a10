// SPDX-License-Identifier: GPL-3.0-or-later
// Scenes from the controller, the whole way: the emulated controller holds the scene button,
// adds a scene, requests it, opens its snapshot on the scene-loop page and marks a clip to
// launch with it; the release launches the scene on its grid in the engine, which launches
// the clip, and the fixture synth plays it on the JACK device. The scene's pad then blinks
// with the beat; holding it deletes the scene, and undo brings it back. On the scene-loop page
// the snapshot's track arm and clip launch are toggled, undone and redone from the controller,
// and the launch applies them.
#include "SurfaceRoad.h"
#include "surface/ScenePage.h"

namespace
{
using MusicalTime::barGrid;

class ScenePageRoad : public PlainSynthRoad
{
};
} // namespace

TEST_F (ScenePageRoad, AScenePreparedOnTheControllerLaunchesOnItsGridWithItsClip)
{
    auto track = ModelDefaults::createTrack (description.name, "VST3");
    trackList().appendChild (track, nullptr);
    auto clip = makeChordClip();
    track.getChildWithName (ModelIds::CLIP_LIST).appendChild (clip, nullptr);
    ASSERT_EQ (engine().getTrackList().getNumTracks(), 1);
    ASSERT_TRUE (linked());
    const auto knobs = knobsAndZones();

    // The transport runs; nothing plays yet.
    controller.pressButton (5);
    controller.releaseButton (5);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (double) playhead()[ModelIds::ticks] > 0.0; }));
    ASSERT_TRUE (measure());
    EXPECT_LT (capture.peak (0), silent);

    controller.pressButton (4);
    EXPECT_EQ (controller.page(), 5);
    expectButtons ({ { 4, colourPalette::yellow } }, "entered");
    expectPads ({ { 0, colourPalette::yellow } }, "no scene");

    tapPad (0);
    ASSERT_EQ (sceneList().getNumChildren(), 1);
    auto scene = sceneList().getChild (0);
    expectPads ({ { 0, colourPalette::orange }, { 6, colourPalette::yellow } }, "scene added");
    tapPad (0);
    EXPECT_TRUE ((bool) scene[ModelIds::launchFromRemote]);
    expectPads ({ { 0, colourPalette::green }, { 6, colourPalette::yellow } }, "scene requested");
    expectButtons ({ { 3, colourPalette::green }, { 4, colourPalette::yellow } }, "scene requested");

    // Its snapshot: the track's arm and the clip's launch for scene 0.
    controller.pressButton (3);
    EXPECT_EQ (controller.page(), 6);
    expectButtons ({ { 3, colourPalette::green }, { 4, colourPalette::yellow } }, "scene loop");
    const auto trackSnap = track.getChildWithName (ModelIds::TRACK_SNAP_LIST).getChild (0);
    const auto clipSnap = clip.getChildWithName (ModelIds::CLIP_SNAP_LIST).getChild (0);
    const auto armColour = [&] { return (bool) trackSnap[ModelIds::arm] ? colourPalette::blue : colourPalette::navy; };
    expectPads ({ { 0, armColour() }, { 1, colourPalette::orange } }, "scene loop");
    tapPad (1);
    EXPECT_TRUE ((bool) clipSnap[ModelIds::launch]);
    expectPads ({ { 0, armColour() }, { 1, colourPalette::green } }, "clip marked");
    EXPECT_EQ (knobsAndZones(), knobs);

    controller.releaseButton (3);
    EXPECT_EQ (controller.page(), 5);
    expectPads ({ { 0, colourPalette::green }, { 6, colourPalette::yellow } }, "back on the scene page");

    // The release launches the scene on its bar grid, with a follow action after eight bars
    // that continues with no scene (both as the window would set them).
    scene.setProperty (ModelIds::launchQuantization, barGrid, nullptr);
    scene.setProperty (ModelIds::followRepeat, 8, nullptr);
    scene.setProperty (ModelIds::followTarget, -1, nullptr);
    const double releasedAt = playhead()[ModelIds::ticks];
    controller.releaseButton (4);
    EXPECT_EQ (controller.page(), 0);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (bool) scene[ModelIds::play] && (bool) clip[ModelIds::play]; }, 8000));
    const double sceneStart = scene[ModelIds::startTicks];
    EXPECT_TRUE (onGrid (sceneStart, barTicks)) << sceneStart;
    EXPECT_GE (sceneStart, releasedAt);
    EXPECT_TRUE (bothAbove (audible)) << capture.peak (0) << " " << capture.peak (1);

    // The clip stopped by hand: the scene is no longer launched but plays on towards its follow
    // action, and its pad blinks with the beat.
    clip.setProperty (ModelIds::launch, false, nullptr);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! (bool) scene[ModelIds::launch]; }));
    ASSERT_TRUE ((bool) scene[ModelIds::play]);
    controller.pressButton (4);
    EXPECT_EQ (controller.page(), 5);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return controller.padColour (0) == Rgb::of (colourPalette::orange); }, 3000));
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return controller.padColour (0) == Rgb::of (colourPalette::green); }, 3000));
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return controller.padColour (0) == Rgb::of (colourPalette::orange); }, 3000));

    // Held for the hold time: the scene goes.
    controller.pressPad (0);
    holdTimePasses();
    EXPECT_EQ (sceneList().getNumChildren(), 0);
    expectPads ({ { 0, colourPalette::yellow } }, "scene deleted");
    controller.releasePad (0);
    EXPECT_EQ (sceneList().getNumChildren(), 0) << "the release after the hold adds nothing";
    controller.releaseButton (4);
    EXPECT_EQ (controller.page(), 0);

    // The controller's undo brings it back at its index, not playing.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return controller.buttonColour (8) == Rgb::of (colourPalette::offWhite); }));
    controller.pressButton (8);
    controller.releaseButton (8);
    ASSERT_EQ (sceneList().getNumChildren(), 1);
    EXPECT_EQ (sceneList().getChild (0), scene);
    EXPECT_FALSE ((bool) scene[ModelIds::play]);
    controller.pressButton (4);
    expectPads ({ { 0, colourPalette::orange }, { 6, colourPalette::yellow } }, "scene restored");
    controller.releaseButton (4);
}

TEST_F (ScenePageRoad, TheSceneLoopPageEditsTheSnapshotThatTheLaunchThenApplies)
{
    for (int t = 0; t < 2; ++t)
        trackList().appendChild (ModelDefaults::createTrack (description.name, "VST3"), nullptr);
    const auto track0 = trackList().getChild (0), track1 = trackList().getChild (1);
    auto clip = makeChordClip();
    track1.getChildWithName (ModelIds::CLIP_LIST).appendChild (clip, nullptr);
    ASSERT_EQ (engine().getTrackList().getNumTracks(), 2);
    // A scene added in the window takes the present state: track 1, added last, is armed.
    sceneList().appendChild (ModelDefaults::createScene(), nullptr);
    auto scene = sceneList().getChild (0);
    const auto trackSnap = [&] (const juce::ValueTree& track) { return track.getChildWithName (ModelIds::TRACK_SNAP_LIST).getChild (0); };
    const auto clipSnap = clip.getChildWithName (ModelIds::CLIP_SNAP_LIST).getChild (0);
    ASSERT_TRUE ((bool) trackSnap (track1)[ModelIds::arm]);
    ASSERT_FALSE ((bool) trackSnap (track0)[ModelIds::arm]);
    ASSERT_TRUE (linked());

    controller.pressButton (5);
    controller.releaseButton (5);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (double) playhead()[ModelIds::ticks] > 0.0; }));

    controller.pressButton (4);
    tapPad (0);
    controller.pressButton (3);
    EXPECT_EQ (controller.page(), 6);
    expectPads ({ { 0, colourPalette::navy }, { 6, colourPalette::blue }, { 7, colourPalette::orange } }, "entered");

    // Track 0 armed for the scene: the engine keeps one armed track per scene.
    tapPad (0);
    EXPECT_TRUE ((bool) trackSnap (track0)[ModelIds::arm]);
    EXPECT_FALSE ((bool) trackSnap (track1)[ModelIds::arm]);
    expectPads ({ { 0, colourPalette::blue }, { 6, colourPalette::navy }, { 7, colourPalette::orange } }, "track 0 armed");

    // The clip marked, then unmarked and marked again with the controller's undo and redo.
    tapPad (7);
    EXPECT_TRUE ((bool) clipSnap[ModelIds::launch]);
    expectPads ({ { 0, colourPalette::blue }, { 6, colourPalette::navy }, { 7, colourPalette::green } }, "clip marked");
    controller.pressButton (8);
    controller.releaseButton (8);
    EXPECT_FALSE ((bool) clipSnap[ModelIds::launch]);
    expectPads ({ { 0, colourPalette::blue }, { 6, colourPalette::navy }, { 7, colourPalette::orange } }, "undone");
    controller.pressButton (9);
    controller.releaseButton (9);
    EXPECT_TRUE ((bool) clipSnap[ModelIds::launch]);
    expectPads ({ { 0, colourPalette::blue }, { 6, colourPalette::navy }, { 7, colourPalette::green } }, "redone");
    expectButtons ({ { 3, colourPalette::green }, { 4, colourPalette::yellow } }, "scene loop");

    // Button 3 back to the scene page; button 4 launches the scene with its snapshot.
    controller.releaseButton (3);
    EXPECT_EQ (controller.page(), 5);
    EXPECT_FALSE ((bool) scene[ModelIds::launch]);
    controller.releaseButton (4);
    EXPECT_EQ (controller.page(), 0);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (bool) scene[ModelIds::play] && (bool) clip[ModelIds::play]; }, 8000));
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return (bool) track0[ModelIds::arm] && ! (bool) track1[ModelIds::arm]; }));
    EXPECT_TRUE (bothAbove (audible)) << capture.peak (0) << " " << capture.peak (1);
}
