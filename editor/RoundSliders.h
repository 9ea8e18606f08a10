// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SliderLookAndFeels.h"

// The editor's knobs and steppers, each with its own look-and-feel and one accent colour.
// Angles are the framework's: radians clockwise from 12 o'clock.
namespace KnobAngles
{
constexpr float limitedStart = 3.64159f;
constexpr float limitedEnd = 8.92478f;
constexpr float endlessStart = 3.14159f;
constexpr float endlessEnd = 9.42478f;
} // namespace KnobAngles

// What every knob and stepper of the editor shares. The value text lies over the knob and
// passes the mouse through to it, so a press, drag or wheel turn anywhere on a knob turns it;
// a double-click opens the text for typing. A binding asks whether the change it sees comes
// from a wheel turn, which it joins into one undo step with the turns just before it.
class EditorSlider : public juce::Slider
{
public:
    EditorSlider() = default;

    bool isTurningWheel() const noexcept { return turningWheel; }

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    bool turningWheel = false;

    JUCE_DECLARE_NON_COPYABLE (EditorSlider)
};

// A rotary knob whose value arc starts at the beginning of its range; dragging up raises it.
class RoundSlider : public EditorSlider
{
public:
    // The limited range stops at its ends; the endless one is a full turn and wraps around.
    RoundSlider (juce::Colour accent, bool limited);
    // The limited range narrowed by the inset at both ends.
    RoundSlider (juce::Colour accent, float inset);
    ~RoundSlider() override;

    void setAccentColour (juce::Colour c);

private:
    RotarySliderLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundSlider)
};

// A rotary knob whose value arc grows from 12 o'clock to either side.
class RoundCenterSlider : public EditorSlider
{
public:
    explicit RoundCenterSlider (juce::Colour accent);
    ~RoundCenterSlider() override;

    void setAccentColour (juce::Colour c);

private:
    CenteredRotarySliderLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundCenterSlider)
};

// A value with an up arrow above it and a down arrow below it. The arrows step; a click on the
// value opens it for typing.
class ArrowVerticalSlider : public EditorSlider
{
public:
    explicit ArrowVerticalSlider (juce::Colour accent);
    ~ArrowVerticalSlider() override;

    void resized() override;

    void setAccentColour (juce::Colour c);

private:
    IncDecVerticalSliderLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrowVerticalSlider)
};
