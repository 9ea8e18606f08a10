// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTestSupport.h"
#include "editor/LoopMacroBar.h"
#include "model/Constants.h"
#include "model/ModelIds.h"

#include <gtest/gtest.h>

TEST (LoopMacroBar, ShowsTheArmedTracksKnobsAndTheMasterGain)
{
    EditorTest::ScopedAppLookAndFeel lookAndFeel;
    EditorTest::Project project;
    for (int i = 0; i < 3; ++i)
        project.addTrack().setProperty (ModelIds::arm, false, nullptr);
    LoopMacroBar bar (project.trackList, project.undo, project.meters);
    bar.setSize (415, 110);

    // No track armed: only the master gain and its caption.
    EXPECT_TRUE (bar.getMasterGainSlider().isVisible());
    EXPECT_FALSE (bar.getTrackGainLabel().isVisible());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (bar.getGainSlider (i).isVisible());
    EXPECT_EQ (bar.getMasterGainSlider().getBounds().getCentre(), juce::Point<int> (207 + 135, 55));
    EXPECT_EQ (bar.getGainSlider (0).getBounds().getCentre(), juce::Point<int> (207 - 135, 55));
    EXPECT_EQ (bar.getPanSlider (0).getBounds().getCentre(), juce::Point<int> (207 - 45, 55));
    EXPECT_EQ (bar.getMasterGainLabel().getText(), "Master Gain");

    project.trackList.getChild (2).setProperty (ModelIds::arm, true, nullptr);
    EXPECT_TRUE (bar.getGainSlider (2).isVisible());
    EXPECT_TRUE (bar.getPanSlider (2).isVisible());
    EXPECT_TRUE (bar.getTrackGainLabel().isVisible());
    EXPECT_TRUE (bar.getTrackPanLabel().isVisible());
    // Its gain knob draws no meter, whatever the levels.
    project.trackList.getChild (2).setProperty (ModelIds::levelL, 0.5, nullptr);
    TrackGainSlider withMeter (project.trackList.getChild (2), project.undo, project.meters);
    const auto meterPixel = [] (TrackGainSlider& s)
    {
        s.setSize (90, 80);
        const auto image = EditorTest::render (s);
        // Left of the knob, on the outer meter ring.
        return image.getPixelAt (45 - 30, 40);
    };
    EXPECT_GT (meterPixel (withMeter).getGreen(), 100);
    EXPECT_LT (meterPixel (bar.getGainSlider (2)).getGreen(), 100);
    bar.resized();

    // A new track comes armed (the engine would disarm the others).
    project.trackList.getChild (2).setProperty (ModelIds::arm, false, nullptr);
    project.addTrack();
    EXPECT_TRUE (bar.getGainSlider (3).isVisible());
    EXPECT_FALSE (bar.getGainSlider (2).isVisible());

    // Removing the armed track hides both captions.
    project.trackList.removeChild (3, nullptr);
    EXPECT_EQ (bar.getNumTracks(), 3);
    EXPECT_FALSE (bar.getTrackGainLabel().isVisible());
    EXPECT_FALSE (bar.getTrackPanLabel().isVisible());
}
