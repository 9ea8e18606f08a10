// SPDX-License-Identifier: GPL-3.0-or-later
#include "HexButton.h"

#include "HexGeometry.h"
#include "model/Constants.h"

namespace
{
// The framework's shape button keeps 2 pixels free for its drop shadow and fits the shape,
// proportions kept, into the rest of its bounds: the hexagon it paints is larger than the path.
constexpr float shadowMargin = 2.0f;

juce::Path asPainted (const juce::Path& shape, int width, int height)
{
    const auto area = juce::Rectangle<int> (width, height).toFloat().reduced (shadowMargin);
    auto p = shape;
    p.applyTransform (p.getTransformToScaleToFit (area, true));
    return p;
}
} // namespace

HexButton::HexButton()
    : juce::ShapeButton ({}, colourPalette::transparent, colourPalette::transparent, colourPalette::transparent)
{
    setInterceptsMouseClicks (true, true);
}

void HexButton::resized()
{
    hexagonPath = HexGeometry::hexagonIn (getLocalBounds());
    setShape (hexagonPath, false, true, true);
    drawnHexagon = asPainted (hexagonPath, getWidth(), getHeight());
}

bool HexButton::hitTest (int x, int y)
{
    // The pixel at (x, y) covers (x, y) to (x + 1, y + 1): test its centre.
    return drawnHexagon.contains ((float) x + 0.5f, (float) y + 0.5f, 1.0f);
}
