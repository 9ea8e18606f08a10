// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"

#include <juce_graphics/juce_graphics.h>

namespace ControlColour
{
// Writes a control's colour. The cached value may lag behind the tree inside another
// listener's callback; the comparison that skips equal writes must see the tree's value.
inline void set (ElementValue<juce::Colour>& colour, juce::Colour newColour)
{
    colour.forceUpdateOfCachedValue();
    colour = newColour;
}

// A colour's red, green and blue multiplied by numerator / denominator, truncated, opaque.
inline juce::Colour scaled (juce::Colour base, int numerator, int denominator)
{
    const auto channel = [=] (juce::uint8 value) { return (juce::uint8) ((int) value * numerator / denominator); };
    return juce::Colour (channel (base.getRed()), channel (base.getGreen()), channel (base.getBlue()));
}
} // namespace ControlColour
