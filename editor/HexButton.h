// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The base of every clickable hexagon cell. Its hit area is the hexagon as drawn, so a click in
// the box's corners reaches the component beneath.
class HexButton : public juce::ShapeButton
{
public:
    HexButton();

    void resized() override;
    bool hitTest (int x, int y) override;

private:
    juce::Path hexagonPath, drawnHexagon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HexButton)
};
