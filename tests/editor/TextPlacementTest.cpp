// SPDX-License-Identifier: GPL-3.0-or-later
// Texts where they can be read whole: the pages' captions inside the page and clear of the
// controls beside them, and the cells' captions inside their hexagons, rendered as the window
// paints them. Renders go to <build>/editor-screenshots/text-*.png.
#include "EditorTestSupport.h"
#include "editor/LoopTab.h"
#include "editor/MultiLineLabel.h"
#include "editor/SceneHexes.h"
#include "editor/SceneTab.h"
#include "editor/SoundCells.h"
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

// The characters a label draws, as the look-and-feel lays them out (the framework's
// drawFittedText, which narrows a line and cuts it with dots when it is still too wide), and
// whether every mark of a cut it draws has ink.
struct DrawnLine
{
    juce::String text;
    bool cutMarksShow = true;
};

bool isCutMark (juce::juce_wchar c) { return c == 0x2026 || c == '.'; }

DrawnLine drawnLine (juce::Label& label)
{
    DrawnLine drawn;
    const auto area = label.getLookAndFeel().getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    if (! label.isVisible() || area.isEmpty())
        return drawn;
    const auto font = label.getLookAndFeel().getLabelFont (label);
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, label.getText(), (float) area.getX(), (float) area.getY(), (float) area.getWidth(), (float) area.getHeight(),
                          label.getJustificationType(), juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
    for (const auto& glyph : glyphs)
    {
        drawn.text << juce::String::charToString (glyph.getCharacter());
        if (isCutMark (glyph.getCharacter()))
        {
            juce::Path ink;
            glyph.createPath (ink);
            drawn.cutMarksShow = drawn.cutMarksShow && ! ink.isEmpty();
        }
    }
    return drawn;
}

juce::String withoutTrailingCutMark (const juce::String& s)
{
    auto t = s;
    while (t.isNotEmpty() && isCutMark (t.getLastCharacter()))
        t = t.dropLastCharacters (1);
    return t;
}

// Whether what is drawn is the caption with every cut marked: the pieces between the marks
// appear in the caption in order, it begins with the first, and it ends with the last unless a
// mark ends what is drawn.
::testing::AssertionResult marksEveryCut (const juce::String& caption, const juce::String& drawn)
{
    // The framework cuts with three dots, the caption with one ellipsis character.
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    juce::StringArray pieces;
    juce::String piece;
    bool afterMark = false;
    for (const auto c : drawn.replace ("...", ellipsis))
    {
        if (c == 0x2026)
        {
            if (! afterMark)
                pieces.add (piece);
            piece = {};
            afterMark = true;
            continue;
        }
        piece << juce::String::charToString (c);
        afterMark = false;
    }
    const bool endsCut = piece.isEmpty() && ! pieces.isEmpty();
    pieces.add (piece);

    int from = 0;
    for (int i = 0; i < pieces.size(); ++i)
    {
        const auto at = pieces[i].isEmpty() ? from : caption.indexOf (from, pieces[i]);
        if (at < 0 || (i == 0 && at != 0))
            return ::testing::AssertionFailure() << "\"" << drawn << "\" drops text of \"" << caption << "\" unmarked";
        from = at + pieces[i].length();
    }
    if (! endsCut && from != caption.length())
        return ::testing::AssertionFailure() << "\"" << drawn << "\" drops the end of \"" << caption << "\" unmarked";
    return ::testing::AssertionSuccess();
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

// Every cell that captions a name with two wrapped lines, on the loop, scene and sound pages: a
// caption whose words do not all fit shows that text is missing, with a mark at the cut, never a
// shorter name in its place. Each name is shown from the start and set after a short one while
// the cell is shown: the track cells follow their track's names; the sound cells' captions are
// set anew (their matrices make new cells when the lists change).
TEST (TextPlacement, CellCaptionsMarkWhereWordsAreLeftOut)
{
    EditorTest::ScopedAppLookAndFeel lookAndFeel;
    EditorTest::Project project;

    // A cell, and how its caption's text changes while it is shown.
    struct Made
    {
        std::unique_ptr<juce::Component> cell;
        std::function<void (const juce::String&)> rename;
    };
    using Make = std::function<Made (const juce::String&)>;
    const auto trackNamed = [&] (const juce::String& name)
    {
        auto track = project.addTrack();
        track.setProperty (ModelIds::pluginName, name, nullptr);
        return track;
    };
    const auto captionOf = [] (juce::Component& cell) -> MultiLineLabel*
    {
        for (auto* child : cell.getChildren())
            if (auto* c = dynamic_cast<MultiLineLabel*> (child))
                return c;
        return nullptr;
    };
    const auto recaptioned = [&] (std::unique_ptr<juce::Component> cell)
    {
        auto* caption = captionOf (*cell);
        return Made { std::move (cell), [caption] (const juce::String& n) { caption->setText (n); } };
    };
    const auto preset = [] (const juce::String& name) { return ModelDefaults::createPreset (name, "Pads", "Factory", "Synth", "VST3", {}); };
    const std::pair<const char*, Make> cells[] = {
        { "track",
          [&] (const juce::String& n)
          {
              auto track = trackNamed (n);
              return Made { std::make_unique<TrackHex> (track, project.undo),
                            [track] (const juce::String& m) mutable { track.setProperty (ModelIds::pluginName, m, nullptr); } };
          } },
        { "track preset",
          [&] (const juce::String& n)
          {
              auto track = trackNamed ("Synth");
              track.setProperty (ModelIds::presetName, n, nullptr);
              return Made { std::make_unique<TrackHex> (track, project.undo),
                            [track] (const juce::String& m) mutable { track.setProperty (ModelIds::presetName, m, nullptr); } };
          } },
        { "scene track",
          [&] (const juce::String& n)
          {
              auto snap = ModelDefaults::createTrackSnap();
              auto track = trackNamed (n);
              track.getChildWithName (ModelIds::TRACK_SNAP_LIST).appendChild (snap, nullptr);
              return Made { std::make_unique<SceneTrackHex> (snap, project.undo),
                            [track] (const juce::String& m) mutable { track.setProperty (ModelIds::pluginName, m, nullptr); } };
          } },
        { "bank", [&] (const juce::String& n) { return recaptioned (std::make_unique<BankHex> (ModelDefaults::createBank (n))); } },
        { "category", [&] (const juce::String& n) { return recaptioned (std::make_unique<CategoryHex> (ModelDefaults::createCategory (n))); } },
        { "preset", [&] (const juce::String& n) { return recaptioned (std::make_unique<PresetHex> (preset (n), project.undo)); } },
        { "armed track's preset",
          [&] (const juce::String& n) { return recaptioned (std::make_unique<TrackPresetHex> (preset (n), project.undo)); } },
    };
    const char* const names[] = {
        "Piano",
        "Trelin Test Synth",
        "amsynth_vst",
        "Sidechain Compressor",
        "Multiband Compressor x4 Stereo",
        "Grand Piano Bright Soft Warm",
        "Warm Analog Pad With Slow Attack And Long Release",
        "Supercalifragilisticexpialidocious Pad Extra Wide",
        "a b c d e f g h i j k l m n o p",
        "Pad Supercalifragilisticexpialidocious Wide",
    };

    for (const bool renamed : { false, true })
    {
        juce::Image sheet (juce::Image::ARGB, 69 * (int) std::size (names), 80 * (int) std::size (cells), true);
        int row = 0;
        for (const auto& [kind, make] : cells)
        {
            int column = 0;
            for (const juce::String name : names)
            {
                SCOPED_TRACE (juce::String (kind) + ": " + name + (renamed ? " (set after a short name)" : ""));
                auto made = make (renamed ? juce::String ("Pad") : name);
                auto& cell = *made.cell;
                cell.setBounds (HexGeometry::cellBox (0, 0));
                auto* caption = captionOf (cell);
                ASSERT_NE (caption, nullptr);
                if (renamed)
                    made.rename (name);

                auto first = drawnLine (const_cast<juce::Label&> (caption->getFirstLine()));
                auto second = drawnLine (const_cast<juce::Label&> (caption->getSecondLine()));
                EXPECT_TRUE (first.cutMarksShow && second.cutMarksShow) << "a cut mark without ink";
                // The lines read as one: a space between them unless the first ends at a cut.
                auto drawn = first.text;
                if (second.text.isNotEmpty())
                    drawn << (withoutTrailingCutMark (first.text) != first.text ? "" : " ") << second.text;
                EXPECT_TRUE (marksEveryCut (name, drawn));

                juce::Graphics (sheet).drawImageAt (EditorTest::render (cell), 69 * column++, 80 * row);
            }
            ++row;
        }
        writeRender (sheet, renamed ? "cuts-renamed" : "cuts");
    }
}
