// SPDX-License-Identifier: GPL-3.0-or-later
#include "HexTab.h"

#include "model/Constants.h"

namespace
{
int matrixWidth() { return (int) hexWidth; }
} // namespace

void HexTab::centreMatrix (juce::Component& matrix)
{
    const int w = getWidth(), h = getHeight();
    matrix.setSize (matrixWidth(), h);
    // Shifted left by half the tab bar's width: on a page of width w, the matrix centre sits at w
    // / 2 - 45.
    matrix.setCentrePosition (w / 2 - tabBarWidth / 2, h / 2);
}

juce::Rectangle<int> HexTab::getLeftArea() const
{
    const int w = getWidth(), h = getHeight();
    int r = w - juce::jmin (w, matrixWidth());
    r = r - juce::jmin (r, tabBarWidth);
    // Example with 200 pixels beside the matrix: r becomes 110 after the tab bar, and the left
    // area is 55 wide.
    const int l = r - juce::jmin (r, r / 2);
    return { 0, 0, l, h };
}

juce::Rectangle<int> HexTab::getRightArea() const
{
    const int w = getWidth(), h = getHeight();
    const int m = juce::jmin (w, matrixWidth());
    const int r = w - m;
    // With the same 200 pixels, g is 55, so the right area starts 55 past the matrix and is 145
    // wide.
    const int g = juce::jmin (r, r / 2 - tabBarWidth / 2);
    return { m + g, 0, r - g, h };
}
