// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipPad.h"

#include "model/Constants.h"
#include "model/ModelIds.h"

ClipPad::ClipPad (juce::ValueTree clip, juce::UndoManager& um) : LongPressPad (std::move (clip), um)
{
    launchFromRemote.referTo (node, ModelIds::launchFromRemote, nullptr);
}

juce::Colour ClipPad::padColour()
{
    launchFromRemote.forceUpdateOfCachedValue();
    return launchFromRemote.get() ? colourPalette::green : colourPalette::orange;
}

bool ClipPad::showsProperty (const juce::Identifier& property) const { return property == ModelIds::launchFromRemote; }

void ClipPad::shortPress()
{
    launchFromRemote.forceUpdateOfCachedValue();
    launchFromRemote = ! launchFromRemote.get();
}

void ClipPad::longPress()
{
    // The removal destroys this object: only locals are used for it.
    auto clip = node;
    auto& um = undoManager;
    clip.setProperty (ModelIds::play, false, nullptr);
    clip.setProperty (ModelIds::launch, false, nullptr);
    clip.setProperty (ModelIds::launchFromRemote, false, nullptr);

    auto parent = clip.getParent();
    if (parent.isValid())
        parent.removeChild (clip, &um);
}
