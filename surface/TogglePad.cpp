// SPDX-License-Identifier: GPL-3.0-or-later
#include "TogglePad.h"

// The flag binds to node, the base's tree, since modelNode was moved into the base.
TogglePad::TogglePad (juce::ValueTree modelNode, juce::UndoManager& um, ChoreTimer& chores, const juce::Identifier& property, juce::Colour on,
                      juce::Colour off)
    : LongPressPad (std::move (modelNode), um, chores), flag (node, property, on, off)
{
}
