// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The base of every clickable hexagon cell. Its hit area is the hexagon as drawn, so a click in
// the box's corners reaches the component beneath.
//
// The cell has the framework's drop shadow, drawn from one image per cell size rather than by a
// component effect: an effect renders the cell and all it holds into an image and blurs it on
// every repaint, which a turning ring does 25 times a second.
class HexButton : public juce::ShapeButton
{
public:
    HexButton();

    void resized() override;
    bool hitTest (int x, int y) override;
    // The hexagon over its drop shadow.
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    juce::Path hexagonPath, drawnHexagon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HexButton)
};
