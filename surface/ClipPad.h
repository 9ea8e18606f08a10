// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/LongPressPad.h"

// A clip's pad on the loop page: a tap requests the clip or withdraws the request, holding it
// one second stops and deletes the clip.
class ClipPad : public LongPressPad
{
public:
    ClipPad (juce::ValueTree clip, juce::UndoManager& undoManager);

    const juce::ValueTree& getClip() const noexcept { return node; }

private:
    juce::Colour padColour() override;
    bool showsProperty (const juce::Identifier& property) const override;
    void shortPress() override;
    void longPress() override;

    juce::CachedValue<bool> launchFromRemote;

    JUCE_DECLARE_NON_COPYABLE (ClipPad)
};
