// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ButtonLookAndFeels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The right-click menu of a hexagon cell, shown asynchronously with the cell's own
// look-and-feel. A cell may be deleted while its menu is open (a controller long press deletes
// its clip, undo takes its track away): the menu then closes, and its choice reaches no one.
class CellMenu
{
public:
    explicit CellMenu (juce::Component& cell);
    ~CellMenu();

    // `chosen` gets the result (0 when dismissed), only while the cell lives.
    void show (juce::PopupMenu menu, std::function<void (int)> chosen);

    bool isOpen() const noexcept { return open; }

private:
    juce::Component& cell;
    PopupMenuLookAndFeel lookAndFeel;
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE (CellMenu)
};
