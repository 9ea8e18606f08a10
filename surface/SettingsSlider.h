// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/ScopedListener.h"

#include <juce_data_structures/juce_data_structures.h>

// The slider on the settings page: each new touch steps the arpeggiator mode, after the last
// back to the first; moving the finger along the slider does nothing more.
class SettingsSlider : private juce::ValueTree::Listener
{
public:
    static constexpr int numArpModes = 6;

    SettingsSlider (juce::ValueTree root, juce::UndoManager& undoManager);
    ~SettingsSlider() override;

    void enter();
    void exit();
    bool isActive() const noexcept { return sliderListener.isListening(); }
    bool isTouching() const noexcept { return touching; }

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

    RemoteSlider slider;
    juce::CachedValue<int> arpMode;
    juce::UndoManager& undoManager;
    // Whether a finger is on the slider: taken from the tree on entry, then followed.
    bool touching = false;
    ScopedListener sliderListener { *this };

    JUCE_DECLARE_NON_COPYABLE (SettingsSlider)
};
