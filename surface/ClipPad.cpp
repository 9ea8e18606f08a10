// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipPad.h"

#include "model/Constants.h"
#include "model/ModelIds.h"

// The clip's launchFromRemote property is what a tap toggles: green shows a request, orange its
// withdrawal.
ClipPad::ClipPad (juce::ValueTree clip, juce::UndoManager& um, ChoreTimer& chores)
    : TogglePad (std::move (clip), um, chores, ModelIds::launchFromRemote, colourPalette::green, colourPalette::orange)
{
}
