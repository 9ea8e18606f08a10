// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A caption wrapped word by word onto at most two centred lines; clicks pass through to the cell.
class MultiLineLabel : public juce::Component
{
public:
    MultiLineLabel();

    void setText (const juce::String& newText);
    void resized() override;

    const juce::Label& getFirstLine() const noexcept { return firstLine; }
    const juce::Label& getSecondLine() const noexcept { return secondLine; }

    // The two lines of a text wrapped at the given width; when words do not fit, the second
    // line ends in an ellipsis where they are left out.
    static std::pair<juce::String, juce::String> wrap (const juce::String& text, int width);

    static juce::String firstWord (const juce::String& s);
    static juce::String afterFirstWord (const juce::String& s);

private:
    void layOutLines();

    juce::Label firstLine, secondLine;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiLineLabel)
};
