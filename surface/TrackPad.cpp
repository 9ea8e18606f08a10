// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackPad.h"

#include "model/Constants.h"
#include "model/ModelIds.h"

TrackPad::TrackPad (juce::ValueTree track, juce::UndoManager& um) : LongPressPad (std::move (track), um)
{
    arm.referTo (node, ModelIds::arm, nullptr);
}

juce::Colour TrackPad::padColour()
{
    arm.forceUpdateOfCachedValue();
    return arm.get() ? colourPalette::blue : colourPalette::navy;
}

bool TrackPad::showsProperty (const juce::Identifier& property) const { return property == ModelIds::arm; }

void TrackPad::shortPress()
{
    arm.forceUpdateOfCachedValue();
    arm = ! arm.get();
}

void TrackPad::longPress()
{
    for (auto clip : node.getChildWithName (ModelIds::CLIP_LIST))
    {
        clip.setProperty (ModelIds::launch, false, nullptr);
        clip.setProperty (ModelIds::launchFromRemote, false, nullptr);
        clip.setProperty (ModelIds::play, false, nullptr);
    }

    // The removal destroys this object: only locals are used for it.
    auto parent = node.getParent();
    auto track = node;
    auto& um = undoManager;
    if (parent.isValid())
        parent.removeChild (track, &um);
}
