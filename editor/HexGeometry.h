// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ModelDefaults.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// The editor's hexagon grid, mirroring the controller's 61 pads: 11 rows of alternately 6 and 5
// pointy-top cells, odd rows shifted right by half a cell, consecutive rows overlapping.
namespace HexGeometry
{
inline const double cellWidth = 40.0 * std::sqrt (3.0);
constexpr int cellBoxWidth = 69;
constexpr int cellBoxHeight = 80;
constexpr int rowStep = 60;
constexpr int rows = 11;
constexpr int cells = ModelDefaults::numPads;

constexpr int rowLength (int row) { return row % 2 == 0 ? 6 : 5; }

// The box of the cell at (row, col).
inline juce::Rectangle<int> cellBox (int row, int col)
{
    const auto x = (int) ((row % 2) * cellWidth * 0.5 + col * cellWidth);
    return { x, row * rowStep, cellBoxWidth, cellBoxHeight };
}

// A regular pointy-top hexagon centred in the box (integer halves), radius half the box width.
inline juce::Path hexagonIn (juce::Rectangle<int> box)
{
    juce::Path p;
    p.addPolygon ({ (float) (box.getX() + box.getWidth() / 2), (float) (box.getY() + box.getHeight() / 2) }, 6,
                  (float) (box.getWidth() / 2), 0.0f);
    return p;
}
// The hexagon a cell paints in its box: the framework's shape button keeps a margin for its drop
// shadow and fits the shape, proportions kept, into the rest, so a cell's hexagon is larger than
// the grid's (radius about 37.5 against 34 in a 69 x 80 box). Every cell, button or not, paints
// this one, so that cells are the same size on every page.
inline juce::Path paintedCellHexagon (juce::Rectangle<int> box)
{
    constexpr float shadowMargin = 2.0f;
    auto p = hexagonIn (box.withZeroOrigin());
    p.applyTransform (p.getTransformToScaleToFit (box.withZeroOrigin().toFloat().reduced (shadowMargin), true)
                          .translated ((float) box.getX(), (float) box.getY()));
    return p;
}
} // namespace HexGeometry
