// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HexTab.h"
#include "PageWatch.h"

// A page whose grid rows have two controls each on their left, linked to the row by wires, with
// a switch to its sub-page in the outer column (the loops and snaps pages). The page follows
// the window's and the controller's pages, and redoes its layout when rows come, go or move.
class RowControlsTab : public HexTab
{
protected:
    explicit RowControlsTab (juce::ValueTree root);

    // Shows, hides and enables the page's parts for the pages and rows as they are now.
    virtual void update() = 0;

    // The derived page calls this once every member of its own exists: its lists of rows report
    // their first rows while they are built, before.
    void finishBuilding();
    void rowsChanged();

    // Placing and wiring the left columns: the switch's column outermost, then a row's outer and
    // inner control, the inner one next to the grid.
    struct LeftColumns
    {
        int switchCentreX, switchWidth, outerX, outerWidth, innerX, innerWidth;
    };
    LeftColumns leftColumns() const;
    void placeRowControls (int row, juce::Component& outer, juce::Component& inner) const;
    void drawRowWires (juce::Graphics& g, int row, const juce::Component& outer, const juce::Component& inner) const;

    PageWatch pageWatch;

private:
    bool built = false;
};
