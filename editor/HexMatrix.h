// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Fills one hexagon centred in a cell box.
void fillHexagon (juce::Graphics& g, juce::Rectangle<int> box, juce::Colour colour);

// The base of the grid components: places cells on the grid and paints every position as an
// empty dark hexagon under them.
class HexMatrix : public juce::Component
{
public:
    HexMatrix() = default;

    // Shows the cell at (row, col) and moves to the next position in reading order.
    static void placeNextHexCell (juce::Component& cell, int& row, int& col);

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HexMatrix)
};
