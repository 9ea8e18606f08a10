// SPDX-License-Identifier: GPL-3.0-or-later
#include "RowControlsTab.h"

#include "HexGeometry.h"
#include "PageWires.h"

// Every page change reruns the derived page's update and repaints the whole page.
RowControlsTab::RowControlsTab (juce::ValueTree root)
    : pageWatch (std::move (root), [this] (PageWatch::Change)
                 {
                     update();
                     repaint();
                 })
{
}

void RowControlsTab::finishBuilding()
{
    // Until this runs, rowsChanged does nothing, so update never reaches derived members that do
    // not exist yet.
    built = true;
    update();
}

void RowControlsTab::rowsChanged()
{
    if (! built)
        return;
    // The layout is redone first, so update and the repaint see the new positions.
    resized();
    update();
    repaint();
}

RowControlsTab::LeftColumns RowControlsTab::leftColumns() const
{
    // Each column is as wide as the area left for it, at most a column's width.
    const int L = getLeftArea().getWidth();
    // Example with a column width of 100 and a left area of 250: C 100, P 100, G 50. That gives
    // switch centre 50, outer at 100 with width 50, and inner at 150 with width 100, touching the
    // grid. The outer column shrinks first.
    const int C = juce::jmin (L, PageWires::columnWidth);
    const int P = juce::jmin (L - C, PageWires::columnWidth);
    const int G = juce::jmin (L - C - P, PageWires::columnWidth);
    return { C / 2, C, L - P - G, G, L - P, P };
}

void RowControlsTab::placeRowControls (int row, juce::Component& outer, juce::Component& inner) const
{
    const auto columns = leftColumns();
    // Rows step down by rowStep, and each control is one cell box high.
    const int y = HexGeometry::rowStep * row;
    inner.setBounds (columns.innerX, y, columns.innerWidth, HexGeometry::cellBoxHeight);
    outer.setBounds (columns.outerX, y, columns.outerWidth, HexGeometry::cellBoxHeight);
}

void RowControlsTab::drawRowWires (juce::Graphics& g, int row, const juce::Component& outer, const juce::Component& inner) const
{
    const float y = PageWires::rowMiddle (row);
    // Two wires run at the row's middle: one from the left-edge point to the inner control's
    // right, and one from the inner control's left to the outer control's right, both inset.
    PageWires::draw (g, PageWires::fromLeftEdge (getLeftArea().getWidth(), row), inner.getRight() - PageWires::inset, y);
    PageWires::draw (g, inner.getX() + PageWires::inset, outer.getRight() - PageWires::inset, y);
}
