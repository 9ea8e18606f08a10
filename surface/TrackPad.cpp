// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackPad.h"

#include "model/Constants.h"
#include "model/ModelIds.h"

// The arm flag shows blue while armed and navy while disarmed.
TrackPad::TrackPad (juce::ValueTree track, juce::UndoManager& um, ChoreTimer& chores)
    : TogglePad (std::move (track), um, chores, ModelIds::arm, colourPalette::blue, colourPalette::navy)
{
}

void TrackPad::longPress()
{
    // Each clip's launch, launchFromRemote and play flags are cleared without undo, so undoing the
    // deletion brings the track back with its clips stopped.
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
    // A track with no parent is left as it is; otherwise the removal is recorded in the undo
    // manager.
    if (parent.isValid())
        parent.removeChild (track, &um);
}
