// SPDX-License-Identifier: GPL-3.0-or-later
#include "CellMenu.h"

#include "RepaintAfterClose.h"

CellMenu::CellMenu (juce::Component& c) : cell (c) {}

CellMenu::~CellMenu()
{
    // The open menu draws with this look-and-feel: it closes before the look-and-feel goes.
    if (open)
        juce::PopupMenu::dismissAllActiveMenus();
}

void CellMenu::show (juce::PopupMenu menu, std::function<void (int)> chosen)
{
    menu.setLookAndFeel (&lookAndFeel);
    open = true;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&cell),
                        [safeCell = juce::Component::SafePointer<juce::Component> (&cell), this, chosen = std::move (chosen)] (int result)
                        {
                            if (safeCell == nullptr)
                                return; // the cell, and this menu with it, are gone
                            open = false;
                            RepaintAfterClose::window (*safeCell);
                            chosen (result);
                        });
}
