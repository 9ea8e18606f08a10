// SPDX-License-Identifier: GPL-3.0-or-later
#include "PadFlag.h"

PadFlag::PadFlag (juce::ValueTree node, const juce::Identifier& shownProperty, juce::Colour on, juce::Colour off,
                  juce::UndoManager* undoManager)
    : property (shownProperty), onColour (on), offColour (off)
{
    // The final false is the default: when the node lacks the property, get() reads false.
    value.referTo (node, property, undoManager, false);
}

bool PadFlag::get()
{
    value.forceUpdateOfCachedValue();
    return value.get();
}
