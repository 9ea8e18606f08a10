// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/PadBinding.h"
#include "surface/PadFlag.h"

#include <juce_data_structures/juce_data_structures.h>

// A bank, category or preset of the sound library on a controller pad: blue while selected,
// navy otherwise; a press toggles the node's selection (without undo). The library's browser
// lists keep the selection exclusive and deselect what lies below a deselected node.
// Message thread only.
class SoundSelectPad : public PadBinding
{
public:
    explicit SoundSelectPad (juce::ValueTree node);

protected:
    juce::Colour padColour() override { return selected.colour(); }
    bool showsProperty (const juce::Identifier& property) const override { return selected.isShownProperty (property); }
    void padDownChanged (bool pressed) override;

    PadFlag selected;

    JUCE_DECLARE_NON_COPYABLE (SoundSelectPad)
};

class BankPad : public SoundSelectPad
{
public:
    using SoundSelectPad::SoundSelectPad;
};

class CategoryPad : public SoundSelectPad
{
public:
    using SoundSelectPad::SoundSelectPad;
};

class PresetPad : public SoundSelectPad
{
public:
    using SoundSelectPad::SoundSelectPad;
};
