// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

// One bool property of a pad's node, shown on the pad in two colours. Reads go to the node
// itself: the pad may hear a change before the cached value does. Message thread only.
class PadFlag
{
public:
    PadFlag (juce::ValueTree node, const juce::Identifier& property, juce::Colour onColour, juce::Colour offColour,
             juce::UndoManager* undoManager = nullptr);

    bool get();
    // Through the undo manager given at construction, if any.
    void set (bool shouldBeOn) { value = shouldBeOn; }
    juce::Colour colour() { return get() ? onColour : offColour; }
    bool isShownProperty (const juce::Identifier& changed) const { return changed == property; }

private:
    const juce::Identifier property;
    const juce::Colour onColour, offColour;
    juce::CachedValue<bool> value;

    JUCE_DECLARE_NON_COPYABLE (PadFlag)
};
