// SPDX-License-Identifier: GPL-3.0-or-later
#include "LongPressPad.h"

#include "model/ModelIds.h"

LongPressPad::LongPressPad (juce::ValueTree modelNode, juce::UndoManager& um, ChoreTimer& chores)
    : PadBinding (std::move (modelNode)),
      undoManager (um),
      hold (chores, [this] { holdTimeElapsed(); })
{
}

void LongPressPad::padDownChanged (bool pressed)
{
    if (pressed)
    {
        pressPending = true;
        hold.stop();
        hold.start (holdTicks);
        return;
    }

    hold.stop();
    // Only a press that this object saw counts.
    if (std::exchange (pressPending, false))
        shortPress();
}

void LongPressPad::cancelPress()
{
    hold.stop();
    pressPending = false;
}

void LongPressPad::holdTimeElapsed()
{
    hold.stop();
    if (! std::exchange (pressPending, false))
        return;

    undoManager.beginNewTransaction();
    detach();
    longPress(); // may destroy this object: nothing may follow
}

void LongPressPad::stopAndRemoveNode()
{
    // The removal destroys this object: only locals are used for it.
    auto removed = node;
    auto parent = node.getParent();
    auto& um = undoManager;
    removed.setProperty (ModelIds::play, false, nullptr);
    removed.setProperty (ModelIds::launch, false, nullptr);
    removed.setProperty (ModelIds::launchFromRemote, false, nullptr);
    if (parent.isValid())
        parent.removeChild (removed, &um);
}
