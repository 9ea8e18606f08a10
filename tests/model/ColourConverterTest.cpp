// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ColourConverter.h"

#include <gtest/gtest.h>

namespace
{
// The property that the cached value below is bound to.
const juce::Identifier colourId ("colour");
}

TEST (ColourConverter, ColoursBecomeHexTextWithoutLeadingZeros)
{
    const struct
    {
        juce::uint32 argb;
        const char* text;
    } rows[] = {
        { 0xffff0000, "ffff0000" },
        { 0xffffffff, "ffffffff" },
        { 0xff00a4da, "ff00a4da" },
        { 0x00000000, "0" },
        { 0x0000000f, "f" },
        { 0x00a4da00, "a4da00" },
    };

    // toVar writes the ARGB as lower-case hex with no zero padding, so 0x0000000f becomes "f" and
    // 0x00000000 becomes "0". fromVar must turn that text back into the same ARGB.
    for (const auto& row : rows)
    {
        const auto v = juce::VariantConverter<juce::Colour>::toVar (juce::Colour (row.argb));
        EXPECT_TRUE (v.isString());
        EXPECT_EQ (v.toString(), row.text);
        EXPECT_EQ (juce::VariantConverter<juce::Colour>::fromVar (v).getARGB(), row.argb) << row.text;
    }
}

// Parsing ignores case. Empty text gives 0, which is transparent black, and a leading '#' is
// passed over.
TEST (ColourConverter, TextIsParsedAsHexadecimal)
{
    const struct
    {
        const char* text;
        juce::uint32 argb;
    } rows[] = {
        { "ff00a4da", 0xff00a4da },
        { "FF00A4DA", 0xff00a4da },
        { "", 0 },   // transparent black
        { "0", 0 },
        { "#ff00a4da", 0xff00a4da }, // characters that are not hexadecimal digits are skipped
    };

    for (const auto& row : rows)
        EXPECT_EQ (juce::VariantConverter<juce::Colour>::fromVar (juce::var (row.text)).getARGB(), row.argb) << row.text;
}

TEST (ColourConverter, CachedColourUsesTheConversion)
{
    juce::ValueTree node ("PAD");
    juce::CachedValue<juce::Colour> colour;

    // Missing property: the cached value's default.
    colour.referTo (node, colourId, nullptr, juce::Colour (0xff123456));
    EXPECT_EQ (colour.get(), juce::Colour (0xff123456));

    // The cached value follows a property set on the node and parses the hex text through the
    // converter.
    node.setProperty (colourId, "ff00a4da", nullptr);
    EXPECT_EQ (colour.get(), juce::Colour (0xff00a4da));

    // An empty string is a present property and parses to 0. It reads as Colour(), not as the
    // referTo default.
    node.setProperty (colourId, "", nullptr);
    EXPECT_EQ (colour.get(), juce::Colour());

    colour = juce::Colour (0xffff0000);
    EXPECT_EQ (node[colourId].toString(), "ffff0000");
    // Assigning transparent black stores "0", the unpadded form of a zero ARGB.
    colour = juce::Colour();
    EXPECT_EQ (node[colourId].toString(), "0");
}
