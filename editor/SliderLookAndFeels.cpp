// SPDX-License-Identifier: GPL-3.0-or-later
#include "SliderLookAndFeels.h"

#include "ColourRules.h"
#include "Icons.h"

namespace
{
constexpr float arcThickness = 3.0f;
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr int valueTextHeight = 15;
} // namespace

juce::Slider::SliderLayout RotarySliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const int w = slider.getWidth(), h = slider.getHeight();
    // The knob fills the component and the text box is its middle band, starting 35 per cent down
    // and 30 per cent high: h 100 gives a box from y 35, 30 high.
    const int k = (int) (0.35 * h);
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, w, h };
    layout.textBoxBounds = { 0, k, juce::jmax (0, w), juce::jmax (0, h - 2 * k) };
    return layout;
}

juce::Label* RotarySliderLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The framework forwards a text box's mouse events to its slider only for the bar styles;
    // over a knob the text would otherwise swallow every press, drag and wheel turn that
    // starts on the value. Its editor, once opened, still takes the mouse.
    auto* label = LookAndFeel::createSliderTextBox (slider);
    // The label itself takes no clicks, while its children, the editor among them, still may.
    label->setInterceptsMouseClicks (false, true);
    return label;
}

juce::Range<float> RotarySliderLookAndFeel::valueArc (float position, float startAngle, float endAngle)
{
    // The arc's end is linear in position: with start -2.4 and end 2.4, a position of 0.25 ends
    // the arc at -1.2.
    return { startAngle, startAngle + position * (endAngle - startAngle) };
}

juce::Range<float> CenteredRotarySliderLookAndFeel::valueArc (float position, float startAngle, float endAngle)
{
    const float angle = startAngle + position * (endAngle - startAngle);
    // Only the exact middle gives an empty arc.
    if (position == 0.5f)
        return {};
    // This assumes the range's middle lies at twoPi (12 o'clock): past the middle the arc runs
    // from twoPi up to the value, and below it from the value up to twoPi. With start 1.25π and
    // end 2.75π, position 0.75 gives twoPi to 2.375π.
    return position > 0.5f ? juce::Range<float> (twoPi, angle) : juce::Range<float> (angle, twoPi);
}

void RotarySliderLookAndFeel::drawArcs (juce::Graphics& g, int x, int y, int width, int height, float startAngle,
                                        float endAngle, juce::Range<float> arc, bool drawEmptyArc, juce::Slider& slider)
{
    const float cx = (float) (x + width / 2), cy = (float) (y + height / 2);
    // The radius is half the smaller side less half the stroke's thickness, so the stroke stays
    // inside the bounds; a box too small for any radius draws nothing.
    const float r = (float) juce::jmin (width, height) * 0.5f - 1.5f;
    if (r <= 0.0f)
        return;
    const juce::PathStrokeType stroke (arcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path background;
    // The whole range is drawn in the outline colour, whether the slider is enabled or not.
    background.addCentredArc (cx, cy, r, r, 0.0f, startAngle, endAngle, true);
    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    g.strokePath (background, stroke);

    // Both callers pass true, so an empty value arc is still stroked.
    if (arc.isEmpty() && ! drawEmptyArc)
        return;
    juce::Path value;
    value.addCentredArc (cx, cy, r, r, 0.0f, arc.getStart(), arc.getEnd(), true);
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    // Only the value arc is dimmed when the slider is disabled.
    g.setColour (slider.isEnabled() ? fill : ColourRules::disabled (fill));
    g.strokePath (value, stroke);
}

void RotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                                float startAngle, float endAngle, juce::Slider& slider)
{
    drawArcs (g, x, y, width, height, startAngle, endAngle, valueArc (position, startAngle, endAngle), true, slider);
}

void CenteredRotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                        float position, float startAngle, float endAngle,
                                                        juce::Slider& slider)
{
    // valueArc is static and so cannot be overridden: each drawRotarySlider names its own, and
    // without this override a centred knob would draw its arc from the range's start.
    drawArcs (g, x, y, width, height, startAngle, endAngle,
              CenteredRotarySliderLookAndFeel::valueArc (position, startAngle, endAngle), true, slider);
}

juce::Slider::SliderLayout IncDecVerticalSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // The value sits between the arrows, which the framework centres in the upper and lower
    // halves; in the corner it would cover the up arrow of a narrow stepper.
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = slider.getLocalBounds();
    // The text box is the full width, 15 high, and centred on the slider's middle.
    layout.textBoxBounds = juce::Rectangle<int> (slider.getWidth(), valueTextHeight).withCentre (slider.getLocalBounds().getCentre());
    return layout;
}

juce::Button* IncDecVerticalSliderLookAndFeel::createSliderButton (juce::Slider& slider, bool isIncrement)
{
    auto* button = new juce::DrawableButton ({}, juce::DrawableButton::ImageOnButtonBackgroundOriginalSize);
    // The arrow takes the value text's colour.
    const auto arrow = Icons::create (isIncrement ? Icon::arrowUpIcon : Icon::arrowDownIcon,
                                      slider.findColour (juce::Slider::textBoxTextColourId));
    // setImages keeps its own copy, so the arrow may be freed when this returns; the slider takes
    // ownership of the returned button.
    button->setImages (arrow.get());
    return button;
}
