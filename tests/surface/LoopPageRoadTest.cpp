// SPDX-License-Identifier: GPL-3.0-or-later
// Launching clips from the controller, the whole way: the emulated controller holds the loop
// button and taps clip pads, the surface lays the page out and requests the clips, the
// release launches them, the engine starts them on their grid on the JACK device and the
// fixture synth plays them.
#include "SurfaceRoad.h"
#include "surface/LoopPage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
using MusicalTime::barGrid;
using MusicalTime::beatGrid;

class LoopPageRoad : public PlainSynthRoad
{
protected:
    // The chord clip, requested on the given launch grid.
    static juce::ValueTree makeGridClip (int launchQuantization)
    {
        auto clip = makeChordClip();
        clip.setProperty (ModelIds::launchQuantization, launchQuantization, nullptr);
        return clip;
    }
};
} // namespace

TEST_F (LoopPageRoad, ClipsTappedOnTheLoopPageLaunchOnTheirGridAndPlay)
{
    // Track 0 with two clips, track 1 with one; the track added last is the armed one.
    for (int t = 0; t < 2; ++t)
        trackList().appendChild (ModelDefaults::createTrack (description.name, "VST3"), nullptr);
    clipList (0).appendChild (makeGridClip (beatGrid), nullptr);
    clipList (0).appendChild (makeGridClip (beatGrid), nullptr);
    clipList (1).appendChild (makeGridClip (barGrid), nullptr);
    ASSERT_EQ (main->getRootProcessor()->getTrackList().getNumTracks(), 2);
    ASSERT_TRUE (linked());

    // The transport runs; nothing plays yet.
    controller.pressButton (5);
    controller.releaseButton (5);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (double) playhead()[ModelIds::ticks] > 0.0; }));
    ASSERT_TRUE (measure());
    EXPECT_LT (capture.peak (0), silent);

    controller.pressButton (3);
    EXPECT_EQ (controller.page(), 3);
    EXPECT_EQ (controller.padColour (0), Rgb::of (colourPalette::navy));
    EXPECT_EQ (controller.padColour (1), Rgb::of (colourPalette::orange));
    EXPECT_EQ (controller.padColour (2), Rgb::of (colourPalette::orange));
    EXPECT_EQ (controller.padColour (6), Rgb::of (colourPalette::blue));
    EXPECT_EQ (controller.padColour (7), Rgb::of (colourPalette::orange));
    EXPECT_EQ (controller.padColour (3), Rgb::of (juce::Colour (0xff000000)));
    EXPECT_EQ (controller.buttonColour (1), Rgb::of (colourPalette::blue));

    tapPad (1);
    tapPad (7);
    EXPECT_EQ (controller.padColour (1), Rgb::of (colourPalette::green));
    EXPECT_EQ (controller.padColour (7), Rgb::of (colourPalette::green));
    // Requested, not launched.
    EXPECT_FALSE ((bool) clipList (0).getChild (0)[ModelIds::launch]);

    // Pad 2 held for the hold time deletes clip 1.
    const auto doomed = clipList (0).getChild (1);
    controller.pressPad (2);
    holdTimePasses();
    EXPECT_EQ (clipList (0).getNumChildren(), 1);
    EXPECT_EQ (controller.padColour (2), Rgb::of (juce::Colour (0xff000000)));
    controller.releasePad (2);
    EXPECT_EQ (controller.padColour (1), Rgb::of (colourPalette::green));

    const double releasedAt = playhead()[ModelIds::ticks];
    controller.releaseButton (3);
    EXPECT_EQ (controller.page(), 0);

    const auto first = clipList (0).getChild (0), second = clipList (1).getChild (0);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (bool) first[ModelIds::play] && (bool) second[ModelIds::play]; }, 8000));
    const double firstStart = first[ModelIds::startTicks], secondStart = second[ModelIds::startTicks];
    EXPECT_TRUE (onGrid (firstStart, beatTicks)) << firstStart;
    EXPECT_TRUE (onGrid (secondStart, barTicks)) << secondStart;
    EXPECT_GE (firstStart, releasedAt);
    EXPECT_GE (secondStart, releasedAt);

    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return capture.peak (0) > audible && capture.peak (1) > audible; }))
        << capture.peak (0) << " " << capture.peak (1);

    // The controller's undo button brings the deleted clip back, not playing.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return controller.buttonColour (8) == Rgb::of (colourPalette::offWhite); }));
    controller.pressButton (8);
    controller.releaseButton (8);
    ASSERT_EQ (clipList (0).getNumChildren(), 2);
    EXPECT_EQ (clipList (0).getChild (1), doomed);
    EXPECT_FALSE ((bool) doomed[ModelIds::launch]);
    EXPECT_EQ (main->getRemote()->getPage<LoopMenu> (Page::loop)->getPadList().getNumClipPads (0), 2);

    // The page shows it again.
    controller.pressButton (3);
    EXPECT_EQ (controller.padColour (2), Rgb::of (colourPalette::orange));
    EXPECT_EQ (controller.padColour (1), Rgb::of (colourPalette::green));
    controller.releaseButton (3);
    EXPECT_EQ (controller.page(), 0);
}
