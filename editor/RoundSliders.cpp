// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoundSliders.h"

namespace
{
void setTextColours (juce::Slider& s, juce::Colour accent)
{
    s.setColour (juce::Slider::textBoxTextColourId, accent);
    s.setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0x4cffffff));
    s.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xb2ffffff));
    s.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
}

void setRotaryAccent (juce::Slider& s, juce::Colour accent)
{
    s.setColour (juce::Slider::rotarySliderFillColourId, accent);
    setTextColours (s, accent);
}
} // namespace

void EditorSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const juce::ScopedValueSetter<bool> turning (turningWheel, true);
    juce::Slider::mouseWheelMove (e, wheel);
}

void EditorSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Knobs have no value to return to on a double-click; their text opens for typing instead.
    if (getSliderStyle() != juce::Slider::IncDecButtons && isTextBoxEditable() && isEnabled())
        showTextBox();
    else
        juce::Slider::mouseDoubleClick (e);
}

RoundSlider::RoundSlider (juce::Colour accent, bool limited)
{
    if (limited)
        setRotaryParameters (KnobAngles::limitedStart, KnobAngles::limitedEnd, true);
    else
        setRotaryParameters (KnobAngles::endlessStart, KnobAngles::endlessEnd, false);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setLookAndFeel (&lookAndFeel);
    setAccentColour (accent);
}

RoundSlider::RoundSlider (juce::Colour accent, float inset)
{
    setRotaryParameters ((float) (3.64159 + inset), (float) (8.92478 - inset), true);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setLookAndFeel (&lookAndFeel);
    setAccentColour (accent);
}

RoundSlider::~RoundSlider() { setLookAndFeel (nullptr); }

void RoundSlider::setAccentColour (juce::Colour c) { setRotaryAccent (*this, c); }

RoundCenterSlider::RoundCenterSlider (juce::Colour accent)
{
    setRotaryParameters (KnobAngles::limitedStart, KnobAngles::limitedEnd, true);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setLookAndFeel (&lookAndFeel);
    setAccentColour (accent);
}

RoundCenterSlider::~RoundCenterSlider() { setLookAndFeel (nullptr); }

void RoundCenterSlider::setAccentColour (juce::Colour c) { setRotaryAccent (*this, c); }

ArrowVerticalSlider::ArrowVerticalSlider (juce::Colour accent)
{
    setSliderStyle (juce::Slider::IncDecButtons);
    setLookAndFeel (&lookAndFeel);
    setAccentColour (accent);
}

ArrowVerticalSlider::~ArrowVerticalSlider() { setLookAndFeel (nullptr); }

void ArrowVerticalSlider::resized()
{
    juce::Slider::resized();

    // The framework splits the whole area between the two arrows, under the value; each arrow
    // takes only its side of the value, so a click on the value never steps it.
    const auto text = getLookAndFeel().getSliderLayout (*this).textBoxBounds;
    juce::Button* up = nullptr;
    juce::Button* down = nullptr;
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            (up == nullptr ? up : down) = button;
    if (up == nullptr || down == nullptr)
        return;
    // The framework adds the increment button first. It puts the arrows side by side in a
    // stepper wider than tall: here they stay above and below the value at any width.
    const auto area = up->getBounds().getUnion (down->getBounds());
    up->setBounds (area.withBottom (text.getY()));
    down->setBounds (area.withTop (text.getBottom()));
}

void ArrowVerticalSlider::setAccentColour (juce::Colour c) { setTextColours (*this, c); }
