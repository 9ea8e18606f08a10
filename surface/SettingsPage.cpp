// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsPage.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "surface/ControlColour.h"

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
    for (int i = RemoteButtonIndex::sound; i <= RemoteButtonIndex::play; ++i)
        ControlColour::set (buttons[i].colour, colourPalette::black);
    buttonList.updateColours();
    buttonList.activate();
    knobList.activate();
    slider.activate();
    padList.updateColours();
    blink.restart();
    blink.setActive (true);
}

void SettingsMenu::exit()
{
    buttonList.deactivate();
    knobList.deactivate();
    slider.deactivate();
    padList.deactivate();
    blink.setActive (false);
}

std::unique_ptr<RemotePage> makeSettingsPage (const RemotePageContext& context)
{
    return std::make_unique<SettingsMenu> (context);
}
