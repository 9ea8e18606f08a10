// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTestSupport.h"
#include "editor/LoopMacroBar.h"
#include "editor/MacroBars.h"
#include "editor/SliderBar.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/Pages.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Fields are initialised in declaration order, so root must stay above trackList and keyboard,
// which are looked up from it; the look-and-feel lives as long as the project.
struct BarProject
{
    juce::ValueTree root = ModelDefaults::createRoot();
    juce::UndoManager undo;
    juce::ValueTree trackList = root.getChildWithName (ModelIds::TRACK_LIST);
    juce::ValueTree keyboard = root.getChildWithName (ModelIds::KEYBOARD);
    EditorTest::ScopedAppLookAndFeel lookAndFeel;

    // Sets preset and arm with a null undo manager, so building a project leaves no undo history;
    // index -1 appends, while 0 inserts the track ahead of the existing ones.
    juce::ValueTree addTrack (const char* plugin, const char* preset, bool armed, int index = -1)
    {
        auto t = ModelDefaults::createTrack (plugin, "VST3");
        t.setProperty (ModelIds::presetName, preset, nullptr);
        t.setProperty (ModelIds::arm, armed, nullptr);
        trackList.addChild (t, index, nullptr);
        return t;
    }

    // ValueTree::getChild returns an invalid tree when the index is out of range, so a short or
    // missing MACRO_LIST gives an invalid handle here rather than a crash.
    static juce::ValueTree macro (const juce::ValueTree& track, int i) { return track.getChildWithName (ModelIds::MACRO_LIST).getChild (i); }
};

// Counts transactions by undoing until undo() fails, which also rolls the model back to its state
// before the first recorded step and leaves nothing to undo.
int undoStepsOf (juce::UndoManager& undo)
{
    int steps = 0;
    while (undo.undo())
        ++steps;
    return steps;
}
} // namespace

// The four knob centres sit at 207 + dx, 207 being half the 415-pixel width and 55 half the
// height; a point 23 pixels above or left of a centre lies on the arc, the point below and the
// centre itself stay transparent. The macro area is 360 wide and centred: (415 - 360) / 2 gives
// 27.
TEST (MacroBar, FourArcsOpenAtTheBottom)
{
    MacroBar bar;
    bar.setSize (415, 110);
    const auto image = EditorTest::render (bar);
    for (const int dx : { -135, -45, 45, 135 })
    {
        const int cx = 207 + dx;
        EXPECT_TRUE (EditorTest::near (image.getPixelAt (cx, 55 - 23), colourPalette::darkGrey, 30)) << dx;
        EXPECT_TRUE (EditorTest::near (image.getPixelAt (cx - 23, 55), colourPalette::darkGrey, 30)) << dx;
        EXPECT_EQ (image.getPixelAt (cx, 55 + 23).getAlpha(), 0) << dx;
        EXPECT_EQ (image.getPixelAt (cx, 55).getAlpha(), 0) << dx;
    }
    EXPECT_EQ (bar.getMacroArea(), juce::Rectangle<int> (27, 0, 360, 110));
}

TEST (KeyboardMacroBar, ShowsTheArmedSurgeTracksRowOnlyWithAPresetChosen)
{
    BarProject p;
    auto a = p.addTrack ("Surge XT", "", true);
    KeyboardMacroBar bar (p.trackList, p.undo);
    bar.setSize (415, 110);
    // Returns the index of the only visible row, -1 if none is visible and -2 if more than one is,
    // so one comparison checks both which row shows and that no other does.
    const auto shownRow = [&]
    {
        int shown = -1, count = 0;
        for (int i = 0; i < bar.getNumRows(); ++i)
            if (bar.getRow (i)->isVisible())
            {
                shown = i;
                ++count;
            }
        return count > 1 ? -2 : shown;
    };
    EXPECT_EQ (shownRow(), -1) << "no preset";
    a.setProperty (ModelIds::presetName, "Lead", nullptr);
    EXPECT_EQ (shownRow(), 0);
    EXPECT_EQ (bar.getRow (0)->getBounds(), juce::Rectangle<int> (27, 0, 360, 110));

    // The new track is unarmed, so the first track keeps the only visible row.
    auto b = p.addTrack ("Surge XT", "Pad", false);
    EXPECT_EQ (shownRow(), 0);
    a.setProperty (ModelIds::arm, false, nullptr);
    b.setProperty (ModelIds::arm, true, nullptr);
    EXPECT_EQ (shownRow(), 1);
    EXPECT_EQ (bar.getRow (1)->getNode(), b);

    // A track added before the armed one: the row stays with its track.
    p.addTrack ("Other", "X", false, 0);
    // Inserting at index 0 pushes b to index 2, and the visible row moves with it: rows follow the
    // tree's order and each keeps its node.
    EXPECT_EQ (shownRow(), 2);
    EXPECT_EQ (bar.getRow (2)->getNode(), b);
    // Changing the plugin away from "Surge XT" hides the row even though the track stays armed and
    // keeps its preset.
    b.setProperty (ModelIds::pluginName, "Other", nullptr);
    EXPECT_EQ (shownRow(), -1);
    b.setProperty (ModelIds::pluginName, "Surge XT", nullptr);
    // After removing b, the two tracks left are both unarmed, so no row shows.
    p.trackList.removeChild (b, nullptr);
    EXPECT_EQ (bar.getNumRows(), 2);
    EXPECT_EQ (shownRow(), -1);
}

TEST (TrackMacroBar, KnobsFollowTheirMacrosAndEachGestureIsItsOwnUndoStep)
{
    TRELIN_REQUIRE_DISPLAY();
    BarProject p;
    auto track = p.addTrack ("Surge XT", "Lead", true);
    // The values are written without undo, as the engine would, so any undo step seen later must
    // come from the bar itself.
    BarProject::macro (track, 1).setProperty (ModelIds::value, 10.0, nullptr);
    // The engine writes the plugin's value, which need not be whole.
    BarProject::macro (track, 2).setProperty (ModelIds::value, 37.4, nullptr);
    TrackMacroBar row (track, p.undo);
    row.setSize (360, 110);
    // Knobs are 50 pixels square in 90-pixel columns, at x = 20 + 90 * i, so the fourth is at 290;
    // each caption is 90 wide and centred under its knob, starting 20 pixels to its left.
    EXPECT_EQ (row.getKnob (0).getBounds(), juce::Rectangle<int> (20, 30, 50, 50));
    EXPECT_EQ (row.getKnob (3).getBounds(), juce::Rectangle<int> (290, 30, 50, 50));
    EXPECT_EQ (row.getLabel (3).getBounds(), juce::Rectangle<int> (270, 78, 90, 25));
    EXPECT_EQ (row.getKnob (1).getTextFromValue (row.getKnob (1).getValue()), "10%");
    // The knob shows 37.4 rounded to 37 while the tree keeps 37.4, and no undo step is recorded
    // for it.
    EXPECT_EQ (row.getKnob (2).getValue(), 37.0);
    EXPECT_DOUBLE_EQ ((double) BarProject::macro (track, 2)[ModelIds::value], 37.4) << "the shown rounding is not written back";
    EXPECT_FALSE (p.undo.canUndo());
    EXPECT_EQ (row.getLabel (0).getText(), "");
    BarProject::macro (track, 0).setProperty (ModelIds::name, "Cutoff", nullptr);
    EXPECT_EQ (row.getLabel (0).getText(), "Cutoff");
    BarProject::macro (track, 1).setProperty (ModelIds::value, 20.0, nullptr);
    EXPECT_EQ (row.getKnob (1).getValue(), 20.0);
    EXPECT_FALSE (p.undo.canUndo()) << "a change from elsewhere writes nothing back";

    EditorTest::OnDesktop shown (row);
    const auto centre = [&] (int i) { return shown.at (row.getKnob (i), { 25, 25 }); };
    // Dragging upward by 60 pixels raises the value above the 20 the model held.
    shown.input().drag (centre (1), centre (1).translated (0.0f, -60.0f));
    const double dragged = BarProject::macro (track, 1)[ModelIds::value];
    EXPECT_GT (dragged, 20.0);

    // An unrelated edit is open when a wheel turn starts: the turn is a step of its own.
    p.undo.beginNewTransaction();
    p.keyboard.setProperty (ModelIds::root, 4, &p.undo);
    shown.input().wheel (centre (3), 2);
    EXPECT_GT ((double) BarProject::macro (track, 3)[ModelIds::value], 0.0);
    EXPECT_TRUE (p.undo.undo());
    EXPECT_EQ ((double) BarProject::macro (track, 3)[ModelIds::value], 0.0);
    EXPECT_EQ ((int) p.keyboard[ModelIds::root], 4) << "undoing the turn leaves the other edit";
    // The two steps left are the keyboard edit and the earlier drag, so undoing both brings macro
    // 1 back to 20, the value set without undo.
    EXPECT_EQ (undoStepsOf (p.undo), 2);
    EXPECT_EQ ((double) BarProject::macro (track, 1)[ModelIds::value], 20.0);
}

// A MACRO_LIST from a file may be short: the knobs without a MACRO stay hidden.
TEST (TrackMacroBar, AShortMacroListLeavesTheMissingKnobsHidden)
{
    BarProject p;
    auto track = p.addTrack ("Surge XT", "Lead", true);
    auto macros = track.getChildWithName (ModelIds::MACRO_LIST);
    // Children are removed from the highest index down, so index 2 still names the intended macro
    // after 3 is gone.
    macros.removeChild (3, nullptr);
    macros.removeChild (2, nullptr);
    TrackMacroBar row (track, p.undo);
    row.setSize (360, 110);
    EXPECT_TRUE (row.getKnob (1).isVisible());
    EXPECT_FALSE (row.getKnob (2).isVisible());
    // Knob 3 has no macro to follow, so it gets no binding at all.
    EXPECT_EQ (row.getBinding (3), nullptr);
    // The knobs are bound when the bar is built: a macro appended afterwards, even one with a
    // name, leaves knob 2 and its caption hidden.
    macros.appendChild (ModelDefaults::createMacro(), nullptr);
    macros.getChild (2).setProperty (ModelIds::name, "Late", nullptr);
    EXPECT_FALSE (row.getLabel (2).isVisible());
    EXPECT_FALSE (row.getKnob (2).isVisible());
}

TEST (SettingsMacroBar, KnobsCaptionsAndColoursFollowTheKeyboard)
{
    BarProject p;
    // Luminosity is set before the bar exists, and the knob reads it at construction; here 5 is
    // also the knob's minimum.
    p.keyboard.setProperty (ModelIds::luminosity, 5, nullptr);
    SettingsMacroBar bar (p.keyboard, p.undo);
    bar.setSize (415, 110);
    // Positions add the 27-pixel macro-area offset to the row layout: tempo at 27 + 20 = 47,
    // luminosity at 27 + 290 = 317.
    EXPECT_EQ (bar.getTempoSlider().getBounds(), juce::Rectangle<int> (47, 30, 50, 50));
    EXPECT_EQ (bar.getTempoLabel().getBounds(), juce::Rectangle<int> (27, 78, 90, 25));
    EXPECT_EQ (bar.getMetronomeLabel().getBounds(), juce::Rectangle<int> (27, 3, 90, 25));
    EXPECT_EQ (bar.getLuminosityKnob().getBounds(), juce::Rectangle<int> (317, 30, 50, 50));
    EXPECT_EQ (bar.getLuminosityKnob().getValue(), 5.0);
    EXPECT_EQ (bar.getLuminosityKnob().getMinimum(), 5.0);
    EXPECT_EQ (bar.getMetronomeLabel().getJustificationType(), juce::Justification::centredBottom);

    struct Case
    {
        int root, scale;
        const char* rootText;
        const char* scaleText;
        juce::Colour rootColour, scaleColour;
    };
    // Root and scale values outside the tables are clamped when choosing text and colour: root 40
    // behaves as 11 and -3 as 0, scale 99 as 34 and -8 as 0.
    const Case cases[] {
        { 0, 0, "C", "0", rootColours[0], scaleFamilyColours[0] },
        { 7, 14, "G", "0", rootColours[7], scaleFamilyColours[2] },
        { 11, 34, "B", "6", rootColours[11], scaleFamilyColours[4] },
        // Out of range from a file: the colours take the nearest end, nothing reads outside the tables.
        { 40, 99, "B", "6", rootColours[11], scaleFamilyColours[4] },
        { -3, -8, "C", "0", rootColours[0], scaleFamilyColours[0] },
    };
    for (const auto& c : cases)
    {
        p.keyboard.setProperty (ModelIds::root, c.root, nullptr);
        p.keyboard.setProperty (ModelIds::scale, c.scale, nullptr);
        auto& rootKnob = bar.getRootKnob();
        auto& scaleKnob = bar.getScaleKnob();
        EXPECT_EQ (rootKnob.getTextFromValue (rootKnob.getValue()), c.rootText) << c.root;
        EXPECT_EQ (scaleKnob.getTextFromValue (scaleKnob.getValue()), c.scaleText) << c.scale;
        EXPECT_EQ (rootKnob.findColour (juce::Slider::textBoxTextColourId), c.rootColour) << c.root;
        EXPECT_EQ (bar.getRootLabel().findColour (juce::Label::textColourId), c.rootColour) << c.root;
        EXPECT_EQ (scaleKnob.findColour (juce::Slider::textBoxTextColourId), c.scaleColour) << c.scale;
        EXPECT_EQ (bar.getScaleLabel().findColour (juce::Label::textColourId), c.scaleColour) << c.scale;
    }
    // All the changes above came from the model with a null undo manager, and the bar wrote
    // nothing back.
    EXPECT_FALSE (p.undo.canUndo());
}

TEST (SettingsMacroBar, ARootDragIsOneUndoStepAndEachScaleStepItsOwn)
{
    TRELIN_REQUIRE_DISPLAY();
    BarProject p;
    SettingsMacroBar bar (p.keyboard, p.undo);
    bar.setSize (415, 110);
    EditorTest::OnDesktop shown (bar);
    const auto centre = [&] (juce::Component& knob) { return shown.at (knob, { 25, 25 }); };

    // A whole root drag, however many values it passes, must form one undo transaction, so a
    // single undo returns root to 0.
    shown.input().drag (centre (bar.getRootKnob()), centre (bar.getRootKnob()).translated (0.0f, -80.0f));
    const int dragged = p.keyboard[ModelIds::root];
    EXPECT_GT (dragged, 1);
    // The caption's colour is indexed by the dragged root value itself.
    EXPECT_EQ (bar.getRootLabel().findColour (juce::Label::textColourId), rootColours[(size_t) dragged]);
    EXPECT_TRUE (p.undo.undo());
    EXPECT_EQ ((int) p.keyboard[ModelIds::root], 0);
    EXPECT_FALSE (p.undo.canUndo());

    // For scale, each step is its own transaction, so the count of undo steps equals the final
    // scale value reached from 0.
    shown.input().drag (centre (bar.getScaleKnob()), centre (bar.getScaleKnob()).translated (0.0f, -30.0f));
    const int scale = p.keyboard[ModelIds::scale];
    EXPECT_GT (scale, 1);
    EXPECT_EQ (undoStepsOf (p.undo), scale);
    EXPECT_EQ ((int) p.keyboard[ModelIds::scale], 0);
}

TEST (SliderBar, CaptionsFollowTheControllersPageAndTheArpeggiatorMode)
{
    BarProject p;
    p.keyboard.setProperty (ModelIds::arpMode, 2, nullptr);
    // The controller's page is set before the bar is built, so its first captions must already
    // match the settings page.
    p.root.setProperty (ModelIds::menuFromRemote, juce::VariantConverter<Page>::toVar (Page::settings), nullptr);
    SliderBar bar (p.root);
    bar.setSize (415, 50);
    // Built while the controller shows its settings page.
    EXPECT_EQ (bar.getTitleLabel().getText(), "Arpeggiator Pattern");
    EXPECT_TRUE (bar.getPatternLabel().isVisible());
    EXPECT_EQ (bar.getPatternLabel().getText(), "Up");

    // Six 67-pixel zone captions split the 415-pixel width, their centres about 415 / 6 = 69
    // pixels apart.
    const int zoneCentres[] { 33, 103, 173, 242, 312, 381 };
    for (int k = 0; k < SliderBar::numZones; ++k)
    {
        EXPECT_EQ (bar.getZoneLabel (k).getBounds().getCentre(), juce::Point<int> (zoneCentres[k], 37)) << k;
        EXPECT_EQ (bar.getZoneLabel (k).getWidth(), 67);
    }
    EXPECT_EQ (bar.getZoneLabel (5).getText(), "1/24");
    EXPECT_EQ (bar.getTitleLabel().getBounds().getCentreY(), 10);
    EXPECT_EQ (bar.getPatternLabel().getBounds().getCentre(), juce::Point<int> (207, 37));

    struct Case
    {
        Page page;
        bool title, pattern, zones;
        const char* titleText;
    };
    // The loop and scene pages hide every caption; the keyboard page shows the rate title and the
    // zones; the settings page shows the pattern title and its label.
    const Case cases[] { { Page::loop, false, false, false, "" }, { Page::keyboard, true, false, true, "Arpeggiator Rate" },
                         { Page::settings, true, true, false, "Arpeggiator Pattern" }, { Page::scene, false, false, false, "" } };
    for (const auto& c : cases)
    {
        p.root.setProperty (ModelIds::menuFromRemote, juce::VariantConverter<Page>::toVar (c.page), nullptr);
        EXPECT_EQ (bar.getTitleLabel().isVisible(), c.title) << (int) c.page;
        EXPECT_EQ (bar.getPatternLabel().isVisible(), c.pattern) << (int) c.page;
        for (int k = 0; k < SliderBar::numZones; ++k)
            EXPECT_EQ (bar.getZoneLabel (k).isVisible(), c.zones) << (int) c.page;
        if (c.title)
            EXPECT_EQ (bar.getTitleLabel().getText(), c.titleText);
    }

    // Modes 5 and 6 give the same pattern caption.
    p.keyboard.setProperty (ModelIds::arpMode, 5, nullptr);
    EXPECT_EQ (bar.getPatternLabel().getText(), "Diverge");
    p.keyboard.setProperty (ModelIds::arpMode, 6, nullptr);
    EXPECT_EQ (bar.getPatternLabel().getText(), "Diverge");

    // The picture: filled in dark grey, stretched over the bottom 25 pixels, with notches cut
    // into its upper half at the zones' borders.
    const auto image = EditorTest::render (bar);
    // Maps a point in a 330 by 50 drawing space onto the bar: x scaled by 415 / 330, y halved and
    // shifted down 25, so (165, 8) lands on pixel (207, 29).
    const auto pictureAt = [&] (float x, float y) { return image.getPixelAt ((int) (x * 415.0f / 330.0f), 25 + (int) (y / 2.0f)); };
    EXPECT_TRUE (EditorTest::near (pictureAt (30.0f, 10.0f), colourPalette::darkGrey));
    EXPECT_TRUE (EditorTest::near (pictureAt (30.0f, 40.0f), colourPalette::darkGrey));
    EXPECT_TRUE (EditorTest::near (pictureAt (165.0f, 44.0f), colourPalette::darkGrey)) << "below the notch";
    EXPECT_LT (pictureAt (165.0f, 8.0f).getAlpha(), 128) << "in the notch";
    // Row 12 lies above the picture's top at row 25, where only the title may draw.
    EXPECT_EQ (image.getPixelAt (100, 12).getAlpha(), 0) << "nothing above the picture but the title";
}

TEST (LoopMacroBar, ShowsTheArmedTracksGainAndPanBesideTheMasterGain)
{
    BarProject p;
    // This bar needs a meter ticker, which runs on its own chore timer.
    ChoreTimer chores;
    MeterRepaintTicker meters (chores);
    for (int i = 0; i < 3; ++i)
        p.addTrack ("Synth", "", false);
    LoopMacroBar bar (p.trackList, p.undo, meters);
    bar.setSize (415, 110);
    // Besides naming the visible track, this checks that gain and pan show together, that both
    // captions show exactly when some track does, and that the master gain always shows.
    const auto shownTrack = [&]
    {
        int shown = -1, count = 0;
        for (int i = 0; i < bar.getNumTracks(); ++i)
        {
            EXPECT_EQ (bar.getGainSlider (i)->isVisible(), bar.getPanSlider (i)->isVisible()) << i;
            if (bar.getGainSlider (i)->isVisible())
            {
                shown = i;
                ++count;
            }
        }
        EXPECT_EQ (bar.getTrackGainLabel().isVisible(), count > 0);
        EXPECT_EQ (bar.getTrackPanLabel().isVisible(), count > 0);
        EXPECT_TRUE (bar.getMasterGainSlider().isVisible());
        EXPECT_TRUE (bar.getMasterGainLabel().isVisible());
        return count > 1 ? -2 : shown;
    };
    EXPECT_EQ (shownTrack(), -1);
    // The master gain takes the fourth column at 317, track gain and pan the first two at 47 and
    // 137, each caption 20 pixels left of its knob.
    EXPECT_EQ (bar.getMasterGainSlider().getBounds(), juce::Rectangle<int> (317, 30, 50, 50));
    EXPECT_EQ (bar.getMasterGainLabel().getBounds(), juce::Rectangle<int> (297, 78, 90, 25));
    EXPECT_EQ (bar.getGainSlider (1)->getBounds(), juce::Rectangle<int> (47, 30, 50, 50));
    EXPECT_EQ (bar.getPanSlider (1)->getBounds(), juce::Rectangle<int> (137, 30, 50, 50));
    EXPECT_EQ (bar.getTrackPanLabel().getBounds(), juce::Rectangle<int> (117, 78, 90, 25));

    p.trackList.getChild (2).setProperty (ModelIds::arm, true, nullptr);
    EXPECT_EQ (shownTrack(), 2);
    p.trackList.getChild (2).setProperty (ModelIds::arm, false, nullptr);
    p.trackList.getChild (0).setProperty (ModelIds::arm, true, nullptr);
    EXPECT_EQ (shownTrack(), 0);

    // A new track arrives armed (the engine then disarms the others).
    p.trackList.getChild (0).setProperty (ModelIds::arm, false, nullptr);
    // The armed track inserted at index 1 shows in the slot at index 1, with the same bounds as
    // before.
    p.addTrack ("Synth", "", true, 1);
    EXPECT_EQ (shownTrack(), 1);
    EXPECT_EQ (bar.getGainSlider (1)->getBounds(), juce::Rectangle<int> (47, 30, 50, 50));

    // Its gain knob draws no meter, however loud the track.
    p.trackList.getChild (1).setProperty (ModelIds::levelL, 1.0, nullptr);
    p.trackList.getChild (1).setProperty (ModelIds::levelR, 1.0, nullptr);
    const auto image = EditorTest::render (bar);
    // Counts drawn pixels in the band just above the gain knob, rows 23 to 29 over its width,
    // where a meter ring would fall; any meter would make the count non-zero.
    int meterPixels = 0;
    for (int x = 40; x < 104; ++x)
        for (int y = 23; y < 30; ++y)
            meterPixels += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_EQ (meterPixels, 0);

    // Removing the armed track leaves the three unarmed ones, so neither track knobs nor their
    // captions show.
    p.trackList.removeChild (1, nullptr);
    EXPECT_EQ (shownTrack(), -1);
    EXPECT_EQ (bar.getNumTracks(), 3);
}

TEST (TrackMacroSliders, ColoursFollowTheArmAndCaptionsLetTheMouseThroughToTheKnobs)
{
    TRELIN_REQUIRE_DISPLAY();
    BarProject p;
    auto track = p.addTrack ("Surge XT", "Lead", false);
    TrackMacroSliders row (track, p.undo);
    row.setSize (360, 110);
    TrackMacroBar bar (track, p.undo);
    bar.setSize (360, 110);
    // TrackMacroKnobs is the common type of both rows, so one check covers the four knobs and
    // captions of each.
    const auto colours = [&] (TrackMacroKnobs& r, juce::Colour expected, const char* step)
    {
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (r.getKnob (i).findColour (juce::Slider::textBoxTextColourId), expected) << step << " " << i;
            EXPECT_EQ (r.getLabel (i).findColour (juce::Label::textColourId), expected) << step << " " << i;
        }
    };
    // The sliders row is navy while its track is unarmed and blue once armed; the bar is blue
    // either way.
    colours (row, colourPalette::navy, "not armed");
    colours (bar, colourPalette::blue, "bar, not armed");
    track.setProperty (ModelIds::arm, true, nullptr);
    colours (row, colourPalette::blue, "armed");
    EXPECT_EQ (row.getLabel (2).getBounds(), juce::Rectangle<int> (180, 61, 90, 25)) << "centred 7 pixels above the knob's bottom";

    // A drag starting on a caption turns the knob under it.
    EditorTest::OnDesktop shown (row);
    // The caption's centre lies inside the knob's bounds, which the assertion confirms before the
    // drag.
    const auto onCaption = shown.at (row.getLabel (2), row.getLabel (2).getLocalBounds().getCentre());
    ASSERT_TRUE (row.getKnob (2).getBounds().contains (onCaption.toInt()));
    shown.input().drag (onCaption, onCaption.translated (0.0f, -40.0f));
    EXPECT_GT ((double) BarProject::macro (track, 2)[ModelIds::value], 0.0);
    // The drag that began on the caption makes exactly one undo step.
    EXPECT_TRUE (p.undo.undo());
    EXPECT_FALSE (p.undo.canUndo());
}
