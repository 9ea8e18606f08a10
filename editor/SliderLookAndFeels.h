// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LookAndFeel.h"

// Rotary knobs: a background arc over the whole range and a value arc, with the value text
// across the middle of the knob.
class RotarySliderLookAndFeel : public LookAndFeel
{
public:
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    // The value text lies across the middle of the knob and lets the mouse through to it.
    juce::Label* createSliderTextBox (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider&) override;

    // The value arc's angles: from the range's start to the value.
    static juce::Range<float> valueArc (float position, float startAngle, float endAngle);

protected:
    void drawArcs (juce::Graphics&, int x, int y, int width, int height, float startAngle, float endAngle,
                   juce::Range<float> valueArc, bool drawEmptyArc, juce::Slider&);
};

// The value arc grows from 12 o'clock to either side (for a range centred on 12 o'clock).
class CenteredRotarySliderLookAndFeel : public RotarySliderLookAndFeel
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider&) override;

    // Empty at the middle of the range.
    static juce::Range<float> valueArc (float position, float startAngle, float endAngle);
};

// A value with an up and a down arrow button and the value text between them.
class IncDecVerticalSliderLookAndFeel : public LookAndFeel
{
public:
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    juce::Button* createSliderButton (juce::Slider&, bool isIncrement) override;
};
