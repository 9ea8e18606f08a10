// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

// Colour properties hold the 32-bit ARGB value as lower-case hexadecimal text without
// leading zeros; transparent black is "0". Every juce::CachedValue<juce::Colour> goes
// through this conversion, so include this header wherever one is declared.
namespace juce
{
template <>
struct VariantConverter<Colour>
{
    // Non-hexadecimal characters are skipped and an empty text reads as 0 (transparent black).
    static Colour fromVar (const var& v) { return Colour ((uint32) v.toString().getHexValue32()); }

    static var toVar (const Colour& c) { return String::toHexString (c.getARGB()); }
};
} // namespace juce
