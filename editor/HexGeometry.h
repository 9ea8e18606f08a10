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
} // namespace HexGeometry
