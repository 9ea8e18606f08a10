// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DrawableButton.h"
#include "Icons.h"
#include "model/Pages.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The round button with a caption that switches a page to its sub-page and back (the loops
// page to the armed track's sound, the snaps page to the requested scene's snapshot). It takes
// clicks only while there is something to switch to and the controller does not lead, and
// writes ROOT menu without undo.
class SubPageSwitch
{
public:
    SubPageSwitch (juce::Component& page, juce::ValueTree root, Page mainPage, Page subPage,
                   Icon onIcon, Icon offIcon, juce::Colour colour, juce::String caption);

    // available: something to switch to (an armed track, a requested scene); controllerLeads:
    // the controller shows a page of its own (menuFromRemote not 0).
    void update (bool available, bool controllerLeads, int menu);

    // The button 50 x 50 centred at (x, y), the caption (columnWidth + 20) x 25 under it.
    void place (int x, int y, int columnWidth);

    DrawableButton& getButton() noexcept { return button; }
    juce::Label& getLabel() noexcept { return label; }

private:
    juce::ValueTree root;
    const Page mainPage, subPage;
    const juce::Colour colour;
    const juce::String caption;
    DrawableButton button;
    juce::Label label;
};
