// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/TogglePad.h"

// A clip's pad on the loop page: a tap requests the clip (green) or withdraws the request
// (orange), holding it one second stops and deletes the clip.
class ClipPad : public TogglePad
{
public:
    ClipPad (juce::ValueTree clip, juce::UndoManager& undoManager, ChoreTimer& chores);

    const juce::ValueTree& getClip() const noexcept { return node; }

private:
    void longPress() override { stopAndRemoveNode(); }

    JUCE_DECLARE_NON_COPYABLE (ClipPad)
};
