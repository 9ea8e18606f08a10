// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Constants.h"

#include <gtest/gtest.h>

// Pins the exact ARGB of each palette constant. The name goes into the failure message, so a
// failure points to the row that differs.
TEST (Constants, PaletteValuesAndDerivedColours)
{
    const struct
    {
        const char* name;
        juce::Colour colour;
        juce::uint32 argb;
    } palette[] = {
        { "blue", colourPalette::blue, 0xff00a4da },
        { "blueLight", colourPalette::blueLight, 0xff48bee4 },
        { "navy", colourPalette::navy, 0xff355eab },
        { "navyLight", colourPalette::navyLight, 0xff6e8cc3 },
        { "green", colourPalette::green, 0xff009949 },
        { "greenLight", colourPalette::greenLight, 0xff48b67d },
        { "greenDark", colourPalette::greenDark, 0xff006d34 },
        { "orange", colourPalette::orange, 0xffe15d29 },
        { "orangeLight", colourPalette::orangeLight, 0xffe98b66 },
        { "orangeDark", colourPalette::orangeDark, 0xffa0421d },
        { "red", colourPalette::red, 0xffd9232a },
        { "redLight", colourPalette::redLight, 0xffe36166 },
        { "yellow", colourPalette::yellow, 0xffd2db2f },
        { "yellowLight", colourPalette::yellowLight, 0xffdee56a },
        { "purple", colourPalette::purple, 0xff713a82 },
        { "peach", colourPalette::peach, 0xffffbf7f },
        { "darkGrey", colourPalette::darkGrey, 0xff343534 },
        { "grey", colourPalette::grey, 0xff6e6e6e },
        { "background", colourPalette::background, 0xff1a1a18 },
        { "offWhite", colourPalette::offWhite, 0xfffffffe },
        { "iconInk", colourPalette::iconInk, 0xff221f20 },
        { "transparent", colourPalette::transparent, 0x00000000 },
    };

    for (const auto& entry : palette)
        EXPECT_EQ (entry.colour.getARGB(), entry.argb) << entry.name;

    // Derived colours are their base through the framework's default brighter() / darker().
    const struct
    {
        const char* name;
        juce::Colour derived, expected;
    } derived[] = {
        { "blueLight", colourPalette::blueLight, colourPalette::blue.brighter() },
        { "navyLight", colourPalette::navyLight, colourPalette::navy.brighter() },
        { "greenLight", colourPalette::greenLight, colourPalette::green.brighter() },
        { "greenDark", colourPalette::greenDark, colourPalette::green.darker() },
        { "orangeLight", colourPalette::orangeLight, colourPalette::orange.brighter() },
        { "orangeDark", colourPalette::orangeDark, colourPalette::orange.darker() },
        { "redLight", colourPalette::redLight, colourPalette::red.brighter() },
        { "yellowLight", colourPalette::yellowLight, colourPalette::yellow.brighter() },
        { "grey", colourPalette::grey, colourPalette::darkGrey.brighter() },
    };

    // Each light or dark variant must equal its base passed through the framework's default
    // brighter() or darker(). grey is derived from darkGrey, not from a grey base.
    for (const auto& entry : derived)
        EXPECT_EQ (entry.derived.getARGB(), entry.expected.getARGB()) << entry.name;
}

TEST (Constants, GeometryAndNameTables)
{
    // The two expected widths differ by exactly 720, and the comparisons keep the full double
    // precision.
    EXPECT_DOUBLE_EQ (hexWidth, 415.6921938165305);
    EXPECT_DOUBLE_EQ (editorWidth, 1135.6921938165305);
    // Casting to int truncates the fraction, so the integer editor width is 1135.
    EXPECT_EQ ((int) editorWidth, 1135);
    EXPECT_EQ (editorHeight, 830);
    // Worked ratio: 1135.692 / 830 is about 1.3683, held to within 0.0001.
    EXPECT_NEAR (editorWidth / editorHeight, 1.3683, 0.0001);

    // ASSERT stops the test here, so the join below never runs on a table of the wrong size.
    ASSERT_EQ (noteNames.size(), 12);
    // The names use sharps, not flats, in chromatic order from C.
    EXPECT_EQ (noteNames.joinIntoString (" "), "C C# D D# E F F# G G# A A# B");

    // The size is asserted first because the spot checks index up to 34.
    ASSERT_EQ (scaleNames.size(), 35);
    const struct
    {
        int index;
        const char* name;
    } spotChecks[] = { { 0, "Major" }, { 6, "Locrian" }, { 7, "Melodic Minor" }, { 13, "Super Locrian" },
                       { 14, "Harmonic Minor" }, { 20, "Ultra Locrian" }, { 21, "Harmonic Major" },
                       { 26, "Lydian Augmented #2" }, { 27, "Locrian bb7" }, { 28, "Major Pentatonic" },
                       { 30, "Man Gong" }, { 34, "Minor Blues" } };
    for (const auto& check : spotChecks)
        EXPECT_EQ (scaleNames[check.index], check.name) << check.index;

    // No entry of the table may be an empty string.
    for (const auto& name : scaleNames)
        EXPECT_TRUE (name.isNotEmpty());
}
