// SPDX-License-Identifier: GPL-3.0-or-later
// Texts where they can be read whole: the pages' captions inside the page and clear of the
// controls beside them, and the cells' captions inside their hexagons, rendered as the window
// paints them. Renders go to <build>/editor-screenshots/text-*.png.
#include "EditorTestSupport.h"
#include "editor/LoopTab.h"
#include "editor/SceneTab.h"
#include "editor/TrackHex.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::File textScreenshot (const juce::String& name)
{
    // The test binary lives in <build>/tests.
    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory()
                      .getChildFile ("editor-screenshots");
    folder.createDirectory();
    return folder.getChildFile ("text-" + name + ".png");
}

void writeRender (const juce::Image& image, const juce::String& name)
{
    const auto file = textScreenshot (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// Where a label draws its text: its text area, the text's width and the font's height placed by
// its justification (the framework's drawFittedText on one line).
juce::Rectangle<float> textBoxOf (juce::Label& label, juce::Component& within)
{
    const auto font = label.getLookAndFeel().getLabelFont (label);
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();
    // A text wider than the area is narrowed to it.
    const auto box = label.getJustificationType().appliedToRectangle (
        juce::Rectangle<float> (juce::jmin (font.getStringWidthFloat (label.getText()), area.getWidth()), font.getHeight()), area);
    return within.getLocalArea (&label, box);
}

bool isText (juce::Colour c, juce::Colour ink, int tolerance = 60)
{
    return c.getAlpha() > 128 && std::abs (c.getRed() - ink.getRed()) < tolerance && std::abs (c.getGreen() - ink.getGreen()) < tolerance
           && std::abs (c.getBlue() - ink.getBlue()) < tolerance;
}
} // namespace

// "Change Sound" and "Edit Snap" in the outer column, whole: their text begins inside the page.
TEST (TextPlacement, SubPageCaptionsLieWhollyInsideThePage)
{
    EditorTest::ScopedAppLookAndFeel lookAndFeel;
    EditorTest::Project project;
    RingTicker rings { project.chores };
    project.addTrack().setProperty (ModelIds::arm, true, nullptr);
    project.root.getChildWithName (ModelIds::SCENE_LIST).appendChild (ModelDefaults::createScene(), nullptr);
    project.root.getChildWithName (ModelIds::SCENE_LIST).getChild (0).setProperty (ModelIds::launchFromRemote, true, nullptr);
    LoopTab loops (project.root, project.undo, project.meters, rings);
    SceneTab snaps (project.root, project.undo, rings);

    struct Case { const char* name; juce::Component* page; SubPageSwitch* sw; const char* text; juce::Colour ink; };
    const Case cases[] = {
        { "loops", &loops, &loops.getChangeSound(), "Change Sound", colourPalette::blue },
        { "snaps", &snaps, &snaps.getEditSnap(), "Edit Snap", colourPalette::green },
    };
    for (const auto& c : cases)
    {
        c.page->setSize (1045, 680);
        auto& label = c.sw->getLabel();
        ASSERT_EQ (label.getText(), c.text);
        const auto box = textBoxOf (label, *c.page);
        EXPECT_GE (box.getX(), 0.0f) << c.name << " " << box.toString();
        // The text hangs under the button, centred on it.
        const auto& button = c.sw->getButton();
        EXPECT_GE (box.getY(), (float) button.getBottom() - 1.0f) << c.name;

        // Rendered: the caption's ink begins right of the page's edge, and its first letter shows.
        const auto image = EditorTest::render (*c.page);
        writeRender (image.getClippedImage (label.getBounds().getUnion (button.getBounds()).withX (0).expanded (0, 2)), c.name);
        int firstInk = -1;
        for (int x = 0; x < 150 && firstInk < 0; ++x)
            for (int y = label.getY(); y < label.getBottom(); ++y)
                if (isText (image.getPixelAt (x, y), c.ink))
                {
                    firstInk = x;
                    break;
                }
        EXPECT_GT (firstInk, 0) << c.name << ": the caption's first letter is cut at the page's edge";
    }
}

// The steppers' arrows and their captions "Repeat" and "Target" apart, also from the next row's.
TEST (TextPlacement, FollowStepperCaptionsClearTheirArrows)
{
    EditorTest::ScopedAppLookAndFeel lookAndFeel;
    EditorTest::Project project;
    RingTicker rings { project.chores };
    for (int i = 0; i < 2; ++i)
        project.root.getChildWithName (ModelIds::SCENE_LIST).appendChild (ModelDefaults::createScene(), nullptr);
    SceneTab snaps (project.root, project.undo, rings);
    snaps.setSize (1045, 680);
    project.root.setProperty (ModelIds::menu, 5, nullptr);
    writeRender (EditorTest::render (snaps).getClippedImage ({ 80, 0, 200, 150 }), "steppers");

    for (auto* follow : { static_cast<FollowSlider*> (&snaps.getRepeatSlider (0)), static_cast<FollowSlider*> (&snaps.getTargetSlider (0)) })
    {
        auto& slider = follow->getSlider();
        const auto caption = textBoxOf (follow->getLabel(), snaps);
        std::vector<juce::Rectangle<float>> arrows;
        for (auto* child : slider.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                arrows.push_back (snaps.getLocalArea (button, button->getLocalBounds()).toFloat());
        ASSERT_EQ (arrows.size(), 2u);
        for (const auto& arrow : arrows)
        {
            EXPECT_FALSE (arrow.intersects (caption)) << follow->getLabel().getText() << ": arrow " << arrow.toString() << ", caption " << caption.toString();
            // The next row's arrows lie a row lower.
            EXPECT_FALSE (arrow.translated (0.0f, (float) HexGeometry::rowStep).intersects (caption)) << follow->getLabel().getText() << " and the next row";
        }
        // Caption and arrows inside the control.
        EXPECT_TRUE (follow->getBounds().toFloat().contains (caption)) << caption.toString();
    }
}

// A track cell's caption inside its hexagon, its words whole: a word wider than the hexagon is
// narrowed on one line, never broken in two.
TEST (TextPlacement, CellCaptionsStayInsideTheHexagonWithWholeWords)
{
    EditorTest::ScopedAppLookAndFeel lookAndFeel;
    EditorTest::Project project;
    const auto white = juce::Colours::white;

    struct Case { const char* name; int lines; };
    const Case cases[] = {
        { "compressor", 1 },
        { "Trelin Test Synth", 2 },
        { "Sidechain Compressor", 2 },
        { "Multiband Compressor x4 Stereo", 2 },
        { "Piano", 1 },
    };
    juce::Image sheet (juce::Image::ARGB, 69 * 5, 80, true);
    int column = 0;
    for (const auto& c : cases)
    {
        auto track = project.addTrack();
        track.setProperty (ModelIds::pluginName, c.name, nullptr);
        TrackHex cell (track, project.undo);
        cell.setBounds (HexGeometry::cellBox (0, 0));
        const auto image = EditorTest::render (cell);
        juce::Graphics (sheet).drawImageAt (image, 69 * column++, 0);

        juce::Path hexagon;
        hexagon.addPolygon ({ 34.0f, 40.0f }, 6, 34.0f, 0.0f);
        int top = 1000, bottom = -1, outside = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (isText (image.getPixelAt (x, y), white, 70))
                {
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                    if (! hexagon.contains ((float) x + 0.5f, (float) y + 0.5f))
                        ++outside;
                }
        EXPECT_EQ (outside, 0) << c.name << ": text pixels outside the hexagon";
        ASSERT_GE (bottom, top) << c.name << ": no text drawn";
        // One line of 14-point text is under 20 pixels high; two lines take more.
        if (c.lines == 1)
            EXPECT_LT (bottom - top, 20) << c.name << ": one word drawn on two lines";
        else
            EXPECT_GE (bottom - top, 20) << c.name;
    }
    writeRender (sheet, "cells");
}
