// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsSlider.h"

#include "model/ModelIds.h"

// Steps the keyboard's arpeggiator mode once for each new touch on the remote's slider. A position
// of 0 means no finger. The touching flag, seeded on enter, tells a new touch (position leaving 0
// for above 0) from a finger moving along the slider. Each step is its own undo transaction on the
// keyboard's arpMode.
SettingsSlider::SettingsSlider (juce::ValueTree root, juce::UndoManager& um)
    : slider (root.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::SLIDER)),
      undoManager (um)
{
    auto keyboard = root.getChildWithName (ModelIds::KEYBOARD);
    arpMode.referTo (keyboard, ModelIds::arpMode, &undoManager);
}

SettingsSlider::~SettingsSlider() = default;

void SettingsSlider::enter()
{
    // The finger may have come or gone while another page was shown.
    slider.position.forceUpdateOfCachedValue();
    touching = slider.position.get() != 0;
    sliderListener.listenTo (slider.tree);
}

void SettingsSlider::exit() { sliderListener.reset(); }

void SettingsSlider::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node != slider.tree || property != ModelIds::position)
        return;

    slider.position.forceUpdateOfCachedValue();
    const int position = slider.position.get();
    if (position > 0 && ! touching)
    {
        arpMode.forceUpdateOfCachedValue();
        undoManager.beginNewTransaction();
        // The stored mode is clamped before stepping: 5 gives (5 + 1) % 6 = 0, and an out-of-range
        // 9 is clamped to 5 and also gives 0.
        arpMode = (juce::jlimit (0, numArpModes - 1, arpMode.get()) + 1) % numArpModes;
    }
    // Updated on every position write, so a release to 0 re-arms the next touch.
    touching = position != 0;
}
