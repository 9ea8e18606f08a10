// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsPage.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "surface/ControlColour.h"

// Builds the settings page from five parts, which share the page context's root tree, undo
// manager, clock and chore timer. enter lights the settings button, darkens every button index
// from sound through play, then enters the parts; exit leaves them in the same order.
// makeSettingsPage is the factory that returns this page.
SettingsMenu::SettingsMenu (const RemotePageContext& context)
    : buttons (context.root.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::BUTTON_LIST)),
      buttonList (context.root, context.undoManager),
      knobList (context.root, context.undoManager, context.clock, context.chores),
      slider (context.root, context.undoManager),
      padList (context.root),
      blink (context.root, context.chores)
{
}

void SettingsMenu::enter()
{
    ControlColour::set (buttons[RemoteButtonIndex::settings].colour, colourPalette::offWhite);
    // The range follows RemoteButtonIndex's numbering: every index between sound and play,
    // inclusive, goes black.
    for (int i = RemoteButtonIndex::sound; i <= RemoteButtonIndex::play; ++i)
        ControlColour::set (buttons[i].colour, colourPalette::black);
    buttonList.enter();
    knobList.enter();
    slider.enter();
    padList.enter();
    blink.enter();
}

void SettingsMenu::exit()
{
    buttonList.exit();
    knobList.exit();
    slider.exit();
    padList.exit();
    blink.exit();
}

std::unique_ptr<RemotePage> makeSettingsPage (const RemotePageContext& context)
{
    return std::make_unique<SettingsMenu> (context);
}
