// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundPadCells.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "model/SoundBrowserLists.h"

SoundSelectPad::SoundSelectPad (juce::ValueTree modelNode) : PadBinding (std::move (modelNode))
{
    select.referTo (node, ModelIds::select, nullptr, false);
}

juce::Colour SoundSelectPad::padColour()
{
    select.forceUpdateOfCachedValue();
    return select.get() ? colourPalette::blue : colourPalette::navy;
}

bool SoundSelectPad::showsProperty (const juce::Identifier& property) const { return property == ModelIds::select; }

void SoundSelectPad::padDownChanged (bool pressed)
{
    if (! pressed)
        return;
    select.forceUpdateOfCachedValue();
    // The page lays itself out again from inside this write, re-binding this cell.
    writeSelect (node, ! select.get());
}
