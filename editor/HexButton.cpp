// SPDX-License-Identifier: GPL-3.0-or-later
#include "HexButton.h"

#include "HexGeometry.h"
#include "model/Constants.h"

HexButton::HexButton()
    : juce::ShapeButton ({}, colourPalette::transparent, colourPalette::transparent, colourPalette::transparent)
{
    setInterceptsMouseClicks (true, true);
}

void HexButton::resized()
{
    hexagonPath = HexGeometry::hexagonIn (getLocalBounds());
    setShape (hexagonPath, false, true, true);
    drawnHexagon = HexGeometry::paintedCellHexagon (getLocalBounds());
}

bool HexButton::hitTest (int x, int y)
{
    // The pixel at (x, y) covers (x, y) to (x + 1, y + 1): test its centre.
    return drawnHexagon.contains ((float) x + 0.5f, (float) y + 0.5f, 1.0f);
}
