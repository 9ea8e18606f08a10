// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/LongPressPad.h"
#include "surface/PadFlag.h"

// A pad that shows one bool property of its node in two colours and toggles it on a tap,
// without undo.
class TogglePad : public LongPressPad
{
protected:
    TogglePad (juce::ValueTree modelNode, juce::UndoManager& undoManager, ChoreTimer& chores, const juce::Identifier& property,
               juce::Colour onColour, juce::Colour offColour);

    juce::Colour padColour() override { return flag.colour(); }
    bool showsProperty (const juce::Identifier& changed) const override { return flag.isShownProperty (changed); }
    void shortPress() override { flag.set (! flag.get()); }

private:
    PadFlag flag;

    JUCE_DECLARE_NON_COPYABLE (TogglePad)
};
