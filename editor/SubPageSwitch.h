// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DrawableButton.h"
#include "Icons.h"
#include "PageWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The round button with a caption that switches a page to its sub-page and back (the loops
// page to the armed track's sound, the snaps page to the requested scene's snapshot). It takes
// clicks only while the controller does not lead and there is something to switch to, or the
// sub-page shows; it writes ROOT menu without undo.
class SubPageSwitch
{
public:
    SubPageSwitch (juce::Component& page, PageWatch& pages, Page mainPage, Page subPage,
                   Icon onIcon, Icon offIcon, juce::Colour colour, juce::String caption);

    // somethingToShow: an armed track, a requested scene.
    void update (bool somethingToShow);

    // The button 50 x 50 centred at (x, y), the caption (columnWidth + 20) x 25 under it.
    void place (int x, int y, int columnWidth);

    DrawableButton& getButton() noexcept { return button; }
    juce::Label& getLabel() noexcept { return label; }

private:
    PageWatch& pages;
    const Page mainPage, subPage;
    const juce::Colour colour;
    const juce::String caption;
    // What the last update was told.
    bool available = false;
    DrawableButton button;
    juce::Label label;
};
