// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTestSupport.h"
#include "editor/HexButton.h"
#include "editor/HexGeometry.h"
#include "editor/HexMatrix.h"
#include "editor/HexTab.h"
#include "editor/MultiLineLabel.h"
#include "model/Constants.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using EditorTest::near;

TEST (HexGeometry, CellBoxesFollowTheControllersPadGrid)
{
    const int evenX[] = { 0, 69, 138, 207, 277, 346 };
    const int oddX[] = { 34, 103, 173, 242, 311 };
    for (int row = 0; row < HexGeometry::rows; ++row)
        for (int col = 0; col < HexGeometry::rowLength (row); ++col)
        {
            const auto box = HexGeometry::cellBox (row, col);
            EXPECT_EQ (box, juce::Rectangle<int> (row % 2 == 0 ? evenX[col] : oddX[col], row * 60, 69, 80)) << row << "," << col;
        }

    // Walking the grid in reading order starts the rows at the pad grid's cells.
    juce::Component cell;
    int row = 0, col = 0;
    std::vector<int> rowStarts;
    for (int i = 0; i < HexGeometry::cells; ++i)
    {
        if (col == 0)
            rowStarts.push_back (i);
        HexMatrix::placeNextHexCell (cell, row, col);
        EXPECT_TRUE (cell.isVisible());
    }
    EXPECT_EQ (rowStarts, (std::vector<int> { 0, 6, 11, 17, 22, 28, 33, 39, 44, 50, 55 }));
    EXPECT_EQ (row, 11);
    EXPECT_EQ (cell.getBounds(), juce::Rectangle<int> (346, 600, 69, 80));
}

TEST (HexMatrix, PaintsSixtyOneDarkHexagonsOfRadius34)
{
    HexMatrix matrix;
    matrix.setSize ((int) hexWidth, 680);
    const auto image = EditorTest::render (matrix);

    for (int row = 0; row < HexGeometry::rows; ++row)
        for (int col = 0; col < HexGeometry::rowLength (row); ++col)
        {
            const auto box = HexGeometry::cellBox (row, col);
            const int cx = box.getX() + 34, cy = box.getY() + 40;
            EXPECT_TRUE (near (image.getPixelAt (cx, cy), colourPalette::darkGrey)) << row << "," << col;
            // Radius 34: the top vertex at y - 34 is inside, a point above it is not.
            EXPECT_TRUE (near (image.getPixelAt (cx, cy - 32), colourPalette::darkGrey));
        }
    // Between the cells of a row and above the top row's shoulders: nothing.
    EXPECT_EQ (image.getPixelAt (69, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (34, 5).getAlpha(), 0); // odd row 1 starts at y 60
}

TEST (HexTab, CentresTheMatrixOnTheEditorsCentreLineAndHandsOutTheSides)
{
    HexTab page;
    HexMatrix matrix;
    page.addAndMakeVisible (matrix);
    page.setSize (1045, 680);
    page.centreMatrix (matrix);
    EXPECT_EQ (matrix.getBounds(), juce::Rectangle<int> (270, 0, 415, 680));
    EXPECT_EQ (page.getLeftArea(), juce::Rectangle<int> (0, 0, 270, 680));
    EXPECT_EQ (page.getRightArea(), juce::Rectangle<int> (685, 0, 360, 680));
}

namespace
{
struct Cell : HexButton
{
    int clicks = 0;
    Cell() { onClick = [this] { ++clicks; }; }
};
} // namespace

TEST (HexButton, HitAreaIsTheHexagonAsDrawn)
{
    Cell cell;
    cell.setBounds (0, 0, 69, 80);
    cell.setColours (juce::Colours::white, juce::Colours::white, juce::Colours::white);
    const auto image = EditorTest::render (cell);

    // Every pixel the button paints solidly is a hit, and no hit lies in a box corner.
    int painted = 0, missed = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 69; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.9f && image.getPixelAt (x, y).getAlpha() == 255)
            {
                ++painted;
                if (! cell.hitTest (x, y))
                    ++missed;
            }
    EXPECT_GT (painted, 3000);
    EXPECT_EQ (missed, 0);

    struct Case { int x, y; bool hit; };
    const Case cases[] = {
        { 34, 40, true },  // centre
        { 34, 3, true },   // just inside the drawn top vertex, outside a radius-34 hexagon
        { 3, 40, true },   // just inside the drawn left edge
        { 1, 1, false },   // box corners
        { 67, 78, false },
        { 2, 8, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (cell.hitTest (c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST (HexButton, RealClicksOnTheDrawnEdgePressItAndClicksInTheCornerFallThrough)
{
    TRELIN_REQUIRE_DISPLAY();

    struct Board : juce::Component
    {
        int backgroundClicks = 0;
        void mouseUp (const juce::MouseEvent&) override { ++backgroundClicks; }
    } board;
    Cell cell;
    board.setBounds (100, 100, 200, 200);
    board.addAndMakeVisible (cell);
    cell.setBounds (50, 50, 69, 80);
    board.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    board.setVisible (true);
    TestSupport::pump (50);

    EditorTest::PeerMouse mouse (board);
    ASSERT_TRUE (mouse.valid());
    mouse.click ({ 50.0f + 34.0f, 50.0f + 3.0f }); // the drawn top vertex
    TestSupport::pump (20);
    EXPECT_EQ (cell.clicks, 1);
    mouse.click ({ 50.0f + 1.0f, 50.0f + 1.0f }); // the box corner
    TestSupport::pump (20);
    EXPECT_EQ (cell.clicks, 1);
    EXPECT_EQ (board.backgroundClicks, 1);
    mouse.click ({ 50.0f + 34.0f, 50.0f + 40.0f });
    TestSupport::pump (20);
    EXPECT_EQ (cell.clicks, 2);
    board.removeFromDesktop();
}

TEST (MultiLineLabel, WrapsWordsOntoTwoLines)
{
    const auto font = juce::Font().withPointHeight (14.0f);
    const auto w = [&] (const juce::String& s) { return (int) std::ceil (font.getStringWidthFloat (s)); };
    const int width = w ("Grand Piano") + 1;
    const auto longWord = juce::String::repeatedString ("x", 120);
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

    struct Case { juce::String text; int width; juce::String first, second; };
    const Case cases[] = {
        { "", width, "", "" },
        { "Piano", width, "Piano", "" },
        { "Grand Piano", width, "Grand Piano", "" },
        { "Grand Piano Bright", width, "Grand Piano", "Bright" },
        // Words left out are marked at the end of the second line, which gives words back to
        // make room for the mark, all but its first.
        { "Grand Piano Bright Soft Warm", width, "Grand Piano", "Bright" + ellipsis },
        { "Grand Piano Bright Soft Warm", juce::jmax (width, w ("Bright Soft" + ellipsis) + 1), "Grand Piano", "Bright Soft" + ellipsis },
        { "Supercalifragilistic Pad", 10, "Supercalifragilistic", "Pad" },
        { "Supercalifragilistic Pad Extra", 10, "Supercalifragilistic", "Pad" + ellipsis },
        { longWord, width, longWord.substring (0, 100), "" },
        { "a  b", 1000, "a  b", "" },
    };
    for (const auto& c : cases)
    {
        const auto [first, second] = MultiLineLabel::wrap (c.text, c.width);
        EXPECT_EQ (first, c.first) << c.text;
        EXPECT_EQ (second, c.second) << c.text;
    }
}

TEST (MultiLineLabel, RewrapsOnResizeAndCentresOneLineInTheWholeHeight)
{
    MultiLineLabel label;
    label.setText ("Grand Piano Bright");
    label.setSize (1000, 40);
    EXPECT_EQ (label.getFirstLine().getText(), "Grand Piano Bright");
    // Lines lie within the width of the cell's hexagon (radius half the width) between its side
    // corners, each one line high; a single line in the middle of the height.
    EXPECT_EQ (label.getFirstLine().getBounds(), juce::Rectangle<int> (67, 10, 866, 20));
    label.setSize (60, 40);
    EXPECT_TRUE (label.getSecondLine().getText().isNotEmpty());
    EXPECT_EQ (label.getFirstLine().getBounds(), juce::Rectangle<int> (4, 0, 51, 20));
    EXPECT_EQ (label.getSecondLine().getBounds(), juce::Rectangle<int> (4, 20, 51, 20));

    // A word wider than the hexagon stays whole on its line, narrowed to fit it.
    label.setSize (69, 40);
    label.setText ("compressor");
    const auto& line = label.getFirstLine();
    EXPECT_EQ (line.getText(), "compressor");
    const auto font = line.getLookAndFeel().getLabelFont (const_cast<juce::Label&> (line));
    EXPECT_LE (font.getStringWidthFloat ("compressor") * line.getMinimumHorizontalScale(),
               (float) line.getBorderSize().subtractedFrom (line.getLocalBounds()).getWidth());
    bool self = true, children = true;
    label.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
}
