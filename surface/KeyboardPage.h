// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/KeyboardButtonList.h"
#include "surface/KeyboardKnobList.h"
#include "surface/RemotePage.h"

// The controller's home page (page 0): the pads play the keyboard's notes (their numbers and
// colours are the keyboard layout's), buttons 6 and 7 shift the octave and the four knobs
// drive the macros of an armed track that hosts the macro plugin with a preset.
class KeyboardMenu : public RemotePage
{
public:
    explicit KeyboardMenu (const RemotePageContext& context);

    void enter() override;
    // Also turns the four knobs black, before the next page colours its own.
    void exit() override;

    KeyboardButtonList& getButtonList() noexcept { return buttonList; }
    KeyboardKnobList& getKnobList() noexcept { return knobList; }

private:
    KeyboardButtonList buttonList;
    KeyboardKnobList knobList;

    JUCE_DECLARE_NON_COPYABLE (KeyboardMenu)
};
