// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HexGeometry.h"

#include <juce_graphics/juce_graphics.h>

// The lines that link a row of the grid to its controls beside it (the loops and snaps pages).
namespace PageWires
{
// The width of one column of side controls.
constexpr int columnWidth = 90;
constexpr float thickness = 3.0f;
// A wire ends this far inside a control, under its knob.
constexpr int inset = 20;
// A wire starts this far inside the grid's edge.
constexpr int gap = 5;

// The height of the middle of grid row j.
inline float rowMiddle (int j) { return (float) (HexGeometry::rowStep * j + HexGeometry::cellBoxHeight / 2); }

// Where a wire leaves the first cell of row j on the grid's left edge at x = left; odd rows
// start half a cell further right, so the wire starts at their first cell's far side.
inline int fromLeftEdge (int left, int j) { return left + gap + (j % 2 == 1 ? (int) HexGeometry::cellWidth : 0); }

// The same on the grid's right edge at x = right.
inline int fromRightEdge (int right, int j) { return right - gap - (j % 2 == 1 ? (int) HexGeometry::cellWidth : 0); }

inline void draw (juce::Graphics& g, int x0, int x1, float y)
{
    // Only the line's own box: the renderer builds a path's coverage over the whole clip's bounds.
    const juce::Graphics::ScopedSaveState state (g);
    const auto top = (int) std::floor (y - thickness), bottom = (int) std::ceil (y + thickness);
    if (g.reduceClipRegion (juce::Rectangle<int>::leftTopRightBottom (juce::jmin (x0, x1) - 2, top, juce::jmax (x0, x1) + 2, bottom)))
        g.drawLine ((float) x0, y, (float) x1, y, thickness);
}
} // namespace PageWires
