// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/TogglePad.h"

// A track's pad on the loop page: a tap arms or disarms the track, holding it one second
// deletes the track.
class TrackPad : public TogglePad
{
public:
    TrackPad (juce::ValueTree track, juce::UndoManager& undoManager, ChoreTimer& chores);

    const juce::ValueTree& getTrack() const noexcept { return node; }

private:
    void longPress() override;

    JUCE_DECLARE_NON_COPYABLE (TrackPad)
};
