// SPDX-License-Identifier: GPL-3.0-or-later
#include "TogglePad.h"

TogglePad::TogglePad (juce::ValueTree modelNode, juce::UndoManager& um, const juce::Identifier& toggled, juce::Colour on, juce::Colour off)
    : LongPressPad (std::move (modelNode), um), property (toggled), onColour (on), offColour (off)
{
    value.referTo (node, property, nullptr, false);
}

juce::Colour TogglePad::padColour()
{
    value.forceUpdateOfCachedValue();
    return value.get() ? onColour : offColour;
}

void TogglePad::shortPress()
{
    value.forceUpdateOfCachedValue();
    value = ! value.get();
}
