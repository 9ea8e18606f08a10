// SPDX-License-Identifier: GPL-3.0-or-later
#include "LongPressPad.h"

LongPressPad::LongPressPad (juce::ValueTree modelNode, juce::UndoManager& um)
    : PadBinding (std::move (modelNode)),
      undoManager (um)
{
}

void LongPressPad::padDownChanged (bool pressed)
{
    if (pressed)
    {
        pressPending = true;
        startTimer (holdMs);
        return;
    }

    stopTimer();
    // Only a press that this object saw counts.
    if (std::exchange (pressPending, false))
        shortPress();
}

void LongPressPad::cancelPress()
{
    stopTimer();
    pressPending = false;
}

void LongPressPad::timerCallback()
{
    stopTimer();
    if (! std::exchange (pressPending, false))
        return;

    undoManager.beginNewTransaction();
    detach();
    longPress(); // may destroy this object: nothing may follow
}
