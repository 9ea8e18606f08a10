// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundPadCells.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "model/SoundBrowserLists.h"

SoundSelectPad::SoundSelectPad (juce::ValueTree modelNode)
    : PadBinding (std::move (modelNode)), selected (node, ModelIds::select, colourPalette::blue, colourPalette::navy)
{
}

void SoundSelectPad::padDownChanged (bool pressed)
{
    if (! pressed)
        return;
    // The page lays itself out again from inside this write, re-binding this cell.
    writeSelect (node, ! selected.get());
}
