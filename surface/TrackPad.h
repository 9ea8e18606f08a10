// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/LongPressPad.h"

// A track's pad on the loop page: a tap arms or disarms the track, holding it one second
// deletes the track.
class TrackPad : public LongPressPad
{
public:
    TrackPad (juce::ValueTree track, juce::UndoManager& undoManager);

    const juce::ValueTree& getTrack() const noexcept { return node; }

private:
    juce::Colour padColour() override;
    bool showsProperty (const juce::Identifier& property) const override;
    void shortPress() override;
    void longPress() override;

    juce::CachedValue<bool> arm;

    JUCE_DECLARE_NON_COPYABLE (TrackPad)
};
