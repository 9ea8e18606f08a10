// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/LongPressPad.h"

// A pad that shows one bool property of its node in two colours and toggles it on a tap,
// without undo.
class TogglePad : public LongPressPad
{
protected:
    TogglePad (juce::ValueTree modelNode, juce::UndoManager& undoManager, const juce::Identifier& property, juce::Colour onColour, juce::Colour offColour);

    juce::Colour padColour() override;
    bool showsProperty (const juce::Identifier& changed) const override { return changed == property; }
    void shortPress() override;

private:
    const juce::Identifier property;
    const juce::Colour onColour, offColour;
    juce::CachedValue<bool> value;

    JUCE_DECLARE_NON_COPYABLE (TogglePad)
};
