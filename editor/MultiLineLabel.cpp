// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultiLineLabel.h"

namespace
{
constexpr int maxWordLength = 100;

int widthOf (const juce::Font& font, const juce::String& s) { return (int) std::ceil (font.getStringWidthFloat (s)); }
} // namespace

MultiLineLabel::MultiLineLabel()
{
    for (auto* line : { &firstLine, &secondLine })
    {
        line->setJustificationType (juce::Justification::centred);
        line->setMinimumHorizontalScale (1.0f);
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
    return { lines[0], lines[1] };
}

void MultiLineLabel::setText (const juce::String& newText)
{
    text = newText;
    const auto [first, second] = wrap (text, getWidth());
    firstLine.setText (first, juce::dontSendNotification);
    secondLine.setText (second, juce::dontSendNotification);
}

void MultiLineLabel::resized()
{
    setText (text);
    const int w = juce::jmax (0, getWidth()), h = juce::jmax (0, getHeight());
    if (secondLine.getText().isNotEmpty())
    {
        firstLine.setBounds (-4, 0, w + 8, h / 2);
        secondLine.setBounds (-4, h / 2, w + 8, h - h / 2);
    }
    else
    {
        firstLine.setBounds (-4, 0, w + 8, h);
        secondLine.setBounds ({});
    }
}
