// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultiLineLabel.h"

namespace
{
constexpr int maxWordLength = 100;
// A word wider than the hexagon is narrowed this far before it is cut short.
constexpr float narrowestWord = 0.6f;
constexpr juce::juce_wchar ellipsisCharacter = 0x2026;

// The width of the hexagon inscribed in a cell of this width (radius half of it) between its
// side corners, where the caption's lines lie.
int hexagonInnerWidth (int cellWidth) { return (int) ((float) (cellWidth / 2) * std::sqrt (3.0f)); }

int widthOf (const juce::Font& font, const juce::String& s) { return (int) std::ceil (font.getStringWidthFloat (s)); }
} // namespace

MultiLineLabel::MultiLineLabel()
{
    for (auto* line : { &firstLine, &secondLine })
    {
        line->setJustificationType (juce::Justification::centred);
        line->setMinimumHorizontalScale (narrowestWord);
        line->setBorderSize ({});
        addAndMakeVisible (*line);
    }
    setInterceptsMouseClicks (false, false);
}

juce::String MultiLineLabel::firstWord (const juce::String& s)
{
    const int space = s.indexOfChar (' ');
    return space < 0 ? s : s.substring (0, space);
}

juce::String MultiLineLabel::afterFirstWord (const juce::String& s)
{
    const int space = s.indexOfChar (' ');
    return space < 0 ? juce::String() : s.substring (space + 1);
}

std::pair<juce::String, juce::String> MultiLineLabel::wrap (const juce::String& text, int width)
{
    const auto font = juce::Font().withPointHeight (14.0f);
    auto rest = text;
    juce::String lines[2];
    for (auto& line : lines)
    {
        if (rest.isEmpty())
            break;
        line << firstWord (rest).substring (0, maxWordLength);
        rest = afterFirstWord (rest);
        while (rest.isNotEmpty()
               && widthOf (font, line) + widthOf (font, " ") + widthOf (font, firstWord (rest)) <= width)
        {
            line << " " << firstWord (rest).substring (0, maxWordLength);
            rest = afterFirstWord (rest);
        }
    }
    // Words that found no room are not dropped unseen: the last line ends in an ellipsis,
    // giving back words until it fits (its first word stays, narrowed by the label if need be).
    if (rest.isNotEmpty())
    {
        const auto ellipsis = juce::String::charToString (ellipsisCharacter);
        auto& last = lines[1];
        while (widthOf (font, last + ellipsis) > width && last.containsChar (' '))
            last = last.upToLastOccurrenceOf (" ", false, false);
        last << ellipsis;
    }
    return { lines[0], lines[1] };
}

void MultiLineLabel::setText (const juce::String& newText)
{
    text = newText;
    // A caption that changes from one line to two needs the second line's place as well as its
    // text, so the lines are laid out again with every new text, not only on a resize.
    layOutLines();
}

void MultiLineLabel::resized() { layOutLines(); }

void MultiLineLabel::layOutLines()
{
    const auto [first, second] = wrap (text, hexagonInnerWidth (getWidth()));
    firstLine.setText (first, juce::dontSendNotification);
    secondLine.setText (second, juce::dontSendNotification);

    // Each line keeps to the hexagon's width and to one line's height, so that a word too wide
    // for it is narrowed (or cut short) rather than spilling over the cell or broken in two.
    const int w = juce::jmax (0, getWidth()), h = juce::jmax (0, getHeight());
    const int inner = hexagonInnerWidth (w);
    const int x = (w - inner) / 2;
    if (second.isNotEmpty())
    {
        firstLine.setBounds (x, 0, inner, h / 2);
        secondLine.setBounds (x, h / 2, inner, h - h / 2);
    }
    else
    {
        firstLine.setBounds (x, h / 4, inner, h / 2);
        secondLine.setBounds ({});
    }
}
