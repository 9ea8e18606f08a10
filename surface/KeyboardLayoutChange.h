// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ModelIds.h"

#include <juce_data_structures/juce_data_structures.h>

// True for a change that can move the notes the keyboard's pads play: the keyboard's
// transposition, octave or mode, or one note's number.
inline bool changesKeyboardLayout (const juce::ValueTree& keyboard, const juce::ValueTree& node, const juce::Identifier& property)
{
    const bool layoutChanged = node == keyboard && (property == ModelIds::transpose || property == ModelIds::octave || property == ModelIds::mode);
    const bool noteChanged = property == ModelIds::noteNumber && node.hasType (ModelIds::NOTE);
    return layoutChanged || noteChanged;
}
