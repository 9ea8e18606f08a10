// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RoundSliders.h"
#include "SliderBinding.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <memory>

// A track's four macro knobs on the loop page, right of its row, each under the name the engine
// gives its MACRO; blue while the track is armed, navy otherwise. A drag is one undo step.
class TrackMacroSliders : public juce::Component, private juce::ValueTree::Listener
{
public:
    static constexpr int numKnobs = 4;

    TrackMacroSliders (juce::ValueTree track, juce::UndoManager& undoManager);
    ~TrackMacroSliders() override;

    void resized() override;

    RoundSlider& getKnob (int i) { return *knobs[(size_t) i]; }
    juce::Label& getLabel (int i) { return labels[(size_t) i]; }

    // Whether a track offers macros: it hosts the macro plugin with a preset chosen.
    static bool offersMacros (const juce::ValueTree& track);

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void colourByArm();

    juce::ValueTree track;
    juce::CachedValue<bool> arm;
    juce::ValueTree macroList;
    std::array<std::unique_ptr<RoundSlider>, numKnobs> knobs;
    std::array<juce::Label, numKnobs> labels;
    std::array<std::unique_ptr<SliderBinding>, numKnobs> bindings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackMacroSliders)
};
