// SPDX-License-Identifier: GPL-3.0-or-later
// The loops page on a project tree without an engine: per-track controls and wires, "Change
// Sound", the macro knobs, and the controller leading.
#include "EditorTestSupport.h"
#include "editor/ColourRules.h"
#include "editor/LoopTab.h"
#include "model/Constants.h"
#include "model/ModelIds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using EditorTest::near;

namespace
{
struct LoopPage : EditorTest::Project
{
    explicit LoopPage (int tracks)
    {
        for (int i = 0; i < tracks; ++i)
            addTrack().setProperty (ModelIds::arm, false, nullptr);
        tab = std::make_unique<LoopTab> (root, undo, meters, rings);
        tab->setSize (1045, 680);
        root.setProperty (ModelIds::menu, 3, nullptr);
    }

    juce::Point<float> centreOf (juce::Component& c) { return tab->getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat(); }

    EditorTest::ScopedAppLookAndFeel lookAndFeel;
    RingTicker rings { chores };
    std::unique_ptr<LoopTab> tab;
};

void makeMacroTrack (juce::ValueTree track)
{
    track.setProperty (ModelIds::pluginName, "Surge XT", nullptr);
    track.setProperty (ModelIds::presetName, "Lead", nullptr);
}
} // namespace

TEST (LoopTab, ControlsBesideEachRowFollowTheTracks)
{
    LoopPage page (0);
    EXPECT_EQ (page.tab->getNumTracks(), 0);
    EXPECT_EQ (page.tab->getChangeSound().getLabel().getText(), "");

    page.addTrack();
    page.addTrack();
    ASSERT_EQ (page.tab->getNumTracks(), 2);
    EXPECT_EQ (page.tab->getPanSlider (1).getBounds(), juce::Rectangle<int> (180, 60, 90, 80));
    EXPECT_EQ (page.tab->getGainSlider (1).getBounds(), juce::Rectangle<int> (90, 60, 90, 80));
    EXPECT_EQ (page.tab->getMacroSliders (1).getBounds(), juce::Rectangle<int> (685, 60, 360, 80));
    // Moved right from the column's middle (45) so that its caption begins inside the page.
    EXPECT_EQ (page.tab->getChangeSound().getButton().getBounds().getCentre(), juce::Point<int> (55, 400));
    // New tracks come armed: the button turns blue with its caption.
    EXPECT_EQ (page.tab->getChangeSound().getLabel().getText(), "Change Sound");

    // A track hosting the macro plugin shows its macros only once a preset is chosen.
    auto track = page.trackList.getChild (1);
    track.setProperty (ModelIds::pluginName, "Surge XT", nullptr);
    EXPECT_FALSE (page.tab->getMacroSliders (1).isVisible());
    track.setProperty (ModelIds::presetName, "Lead", nullptr);
    EXPECT_TRUE (page.tab->getMacroSliders (1).isVisible());

    // Removing the first track moves the second's controls up a row.
    auto& macros = page.tab->getMacroSliders (1);
    page.trackList.removeChild (0, nullptr);
    ASSERT_EQ (page.tab->getNumTracks(), 1);
    EXPECT_EQ (&page.tab->getMacroSliders (0), &macros);
    EXPECT_EQ (macros.getBounds().getY(), 0);
    EXPECT_EQ (page.tab->getLoopMatrix().getTrackCell (0)->getBounds(), HexGeometry::cellBox (0, 0));
}

TEST (LoopTab, MacroKnobsShowTheMacrosAndADragIsOneStep)
{
    TRELIN_REQUIRE_DISPLAY();
    LoopPage page (1);
    auto track = page.trackList.getChild (0);
    makeMacroTrack (track);
    auto macro = track.getChildWithName (ModelIds::MACRO_LIST).getChild (2);
    macro.setProperty (ModelIds::value, 10.0, nullptr);
    macro.setProperty (ModelIds::name, "Cutoff", nullptr);
    auto& macros = page.tab->getMacroSliders (0);
    auto& knob = macros.getKnob (2);
    EXPECT_EQ (knob.getValue(), 10.0);
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "10%");
    EXPECT_EQ (macros.getLabel (2).getText(), "Cutoff");
    EXPECT_EQ (macros.getLabel (2).findColour (juce::Label::textColourId), colourPalette::navy);
    track.setProperty (ModelIds::arm, true, nullptr);
    EXPECT_EQ (macros.getLabel (2).findColour (juce::Label::textColourId), colourPalette::blue);

    EditorTest::OnDesktop shown (*page.tab);
    const auto from = page.centreOf (knob);
    shown.input().drag (from, from.translated (0.0f, -125.0f));
    EXPECT_EQ ((double) macro[ModelIds::value], 60.0);
    EXPECT_TRUE (macro[ModelIds::value].isDouble());
    page.undo.undo();
    EXPECT_EQ ((double) macro[ModelIds::value], 10.0);
    EXPECT_EQ (knob.getValue(), 10.0);
}

TEST (LoopTab, ChangeSoundAndTheControllerLeading)
{
    TRELIN_REQUIRE_DISPLAY();
    LoopPage page (2);
    EditorTest::OnDesktop shown (*page.tab);
    auto& button = page.tab->getChangeSound().getButton();
    makeMacroTrack (page.trackList.getChild (1));

    // No track armed: the button ignores clicks.
    shown.input().click (page.centreOf (button));
    EXPECT_EQ ((int) page.root[ModelIds::menu], 3);

    page.trackList.getChild (0).setProperty (ModelIds::arm, true, nullptr);
    shown.input().click (page.centreOf (button));
    EXPECT_EQ ((int) page.root[ModelIds::menu], 4);
    EXPECT_FALSE (page.tab->getLoopMatrix().isVisible());
    EXPECT_TRUE (page.tab->getTrackSoundMatrix().isVisible());
    EXPECT_FALSE (page.tab->getGainSlider (0).isVisible());
    EXPECT_FALSE (page.tab->getMacroSliders (1).isVisible());
    shown.input().click (page.centreOf (button));
    EXPECT_EQ ((int) page.root[ModelIds::menu], 3);
    EXPECT_TRUE (page.tab->getMacroSliders (1).isVisible());

    // Wires: the armed track's in blue, the other's in navy, to the left of the grid.
    auto image = EditorTest::render (*page.tab);
    EXPECT_TRUE (near (image.getPixelAt (260, 40), colourPalette::blue, 3));
    EXPECT_TRUE (near (image.getPixelAt (260, 100), colourPalette::navy, 3));
    // The macro wire right of the grid, between the grid and the first knob.
    EXPECT_TRUE (near (image.getPixelAt (700, 100), colourPalette::navy, 3));

    // The controller shows a page of its own: everything beside the grid greys out.
    page.root.setProperty (ModelIds::menuFromRemote, 3, nullptr);
    shown.input().click (page.centreOf (button));
    EXPECT_EQ ((int) page.root[ModelIds::menu], 3);
    EXPECT_FALSE (page.tab->getGainSlider (0).isEnabled());
    EXPECT_FALSE (page.tab->getMacroSliders (1).isEnabled());
    image = EditorTest::render (*page.tab);
    EXPECT_TRUE (near (image.getPixelAt (260, 40), ColourRules::disabled (colourPalette::blue), 3));
    EXPECT_TRUE (near (image.getPixelAt (700, 100), ColourRules::disabled (colourPalette::navy), 3));
    EXPECT_FALSE (page.undo.canUndo());
}
