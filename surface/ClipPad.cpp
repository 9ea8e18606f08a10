// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipPad.h"

#include "model/Constants.h"
#include "model/ModelIds.h"

ClipPad::ClipPad (juce::ValueTree clip, juce::UndoManager& um)
    : TogglePad (std::move (clip), um, ModelIds::launchFromRemote, colourPalette::green, colourPalette::orange)
{
}
