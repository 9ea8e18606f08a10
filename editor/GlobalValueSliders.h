// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RoundSliders.h"
#include "SliderBinding.h"

#include <juce_data_structures/juce_data_structures.h>

// Knobs and steppers bound to project-wide values. A drag or wheel turn on a knob is one undo
// step; each step of a stepper is its own; edits from elsewhere (controller, undo, other views)
// show at once.

// PLAYHEAD bpm.
class TempoSlider : public juce::Component
{
public:
    TempoSlider (juce::ValueTree playhead, juce::UndoManager& undoManager);

    void resized() override;
    RoundSlider& getKnob() noexcept { return slider; }
    SliderBinding& getBinding() noexcept { return bpm; }

private:
    RoundSlider slider;
    SliderBinding bpm;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoSlider)
};

// TIME_SIG numerator and denominator; the denominator steps through powers of two.
class TimeSigEditor : public juce::Component
{
public:
    TimeSigEditor (juce::ValueTree timeSig, juce::UndoManager& undoManager);

    void resized() override;
    ArrowVerticalSlider& getNumeratorStepper() noexcept { return numeratorSlider; }
    ArrowVerticalSlider& getDenominatorStepper() noexcept { return denominatorSlider; }

    // The denominator a stepper move from d to v asks for, or d when it asks for nothing.
    static int nextDenominator (int d, int v);

private:
    ArrowVerticalSlider numeratorSlider, denominatorSlider;
    SliderBinding numerator, denominator;
    juce::Label slashLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeSigEditor)
};

// TRACK_LIST gain in dB, kept as the double the model stores; the knob shows it in 1 dB steps.
class MasterGainSlider : public juce::Component
{
public:
    MasterGainSlider (juce::ValueTree trackList, juce::UndoManager& undoManager);

    void resized() override;
    RoundSlider& getKnob() noexcept { return slider; }
    SliderBinding& getBinding() noexcept { return gain; }

private:
    RoundSlider slider;
    SliderBinding gain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterGainSlider)
};

// Shared by the gain knobs: -60 to 6 dB in 1 dB steps, -15 dB at 12 o'clock, "-inf" at the
// bottom; configures the knob and returns its binding's options.
SliderBinding::Options configureGainKnob (juce::Slider& knob);
// Places a 50 x 50 knob centred in its owner.
void centreKnob (juce::Component& owner, juce::Component& knob);
