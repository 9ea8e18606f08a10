// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyboardPage.h"

#include "model/ModelIds.h"

KeyboardMenu::KeyboardMenu (const RemotePageContext& context)
    : buttonList (context.root.getChildWithName (ModelIds::KEYBOARD), context.undoManager,
                  context.root.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::BUTTON_LIST)),
      knobList (context.root.getChildWithName (ModelIds::TRACK_LIST), context.undoManager,
                context.root.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::KNOB_LIST), context.clock)
{
}

// The buttons enter before the knobs, in the same order that exit leaves them.
void KeyboardMenu::enter()
{
    buttonList.enter();
    knobList.enter();
}

void KeyboardMenu::exit()
{
    buttonList.exit();
    knobList.exit();
}

// The page works on the root, the undo manager and the clock that the context carries.
std::unique_ptr<RemotePage> makeKeyboardPage (const RemotePageContext& context)
{
    return std::make_unique<KeyboardMenu> (context);
}
