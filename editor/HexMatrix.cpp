// SPDX-License-Identifier: GPL-3.0-or-later
#include "HexMatrix.h"

#include "HexGeometry.h"
#include "model/Constants.h"

void fillHexagon (juce::Graphics& g, juce::Rectangle<int> box, juce::Colour colour)
{
    // The renderer builds a path's coverage over the whole clip's bounds; when the rings and
    // meters of many rows repaint at once, that is most of the page for every hexagon.
    const juce::Graphics::ScopedSaveState state (g);
    if (! g.reduceClipRegion (box.expanded (1)))
        return;
    g.setColour (colour);
    g.fillPath (HexGeometry::hexagonIn (box));
}

void HexMatrix::placeNextHexCell (juce::Component& cell, int& row, int& col)
{
    cell.setVisible (true);
    cell.setBounds (HexGeometry::cellBox (row, col));
    if (++col >= HexGeometry::rowLength (row))
    {
        ++row;
        col = 0;
    }
}

void HexMatrix::paint (juce::Graphics& g)
{
    for (int row = 0; row < HexGeometry::rows; ++row)
        for (int col = 0; col < HexGeometry::rowLength (row); ++col)
            if (g.clipRegionIntersects (HexGeometry::cellBox (row, col)))
                fillHexagon (g, HexGeometry::cellBox (row, col), colourPalette::darkGrey);
}
