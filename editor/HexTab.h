// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The base of the pages: a hexagon matrix centred on the editor's centre line, and the areas
// left and right of it.
class HexTab : public juce::Component
{
public:
    HexTab() = default;

    void centreMatrix (juce::Component& matrix);
    juce::Rectangle<int> getLeftArea() const;
    juce::Rectangle<int> getRightArea() const;

    // The page lies right of the tab bar; the matrix centre is moved left by half its width.
    static constexpr int tabBarWidth = 90;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HexTab)
};
