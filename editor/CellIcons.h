// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Icons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// An icon drawn on a hexagon cell: a child of the cell, centred at its own size, which lets
// the mouse through to the cell.
std::unique_ptr<juce::Drawable> makeCellIcon (juce::Component& cell, Icon icon, juce::Colour ink);
void centreCellIcon (juce::Drawable& icon, int cellWidth, int cellHeight);

// The white play and stop icons of a clip or scene cell: one of them shows.
class PlayStopIcons
{
public:
    explicit PlayStopIcons (juce::Component& cell);

    void show (bool playing);
    void centre (int cellWidth, int cellHeight);
    bool showsPlay() const { return playIcon->isVisible(); }

private:
    std::unique_ptr<juce::Drawable> playIcon, stopIcon;
};
