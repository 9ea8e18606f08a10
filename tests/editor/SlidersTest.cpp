// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTestSupport.h"
#include "editor/ColourRules.h"
#include "editor/RoundSliders.h"
#include "model/Constants.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using EditorTest::near;

namespace
{
// A point on a knob's arc of radius 23.5 round the centre of a 50 x 50 knob, at a framework angle.
juce::Point<int> onArc (float angle, float radius = 23.5f)
{
    // Framework angles run clockwise from 12 o'clock. The sine gives the x offset, and the cosine
    // is subtracted because screen y grows downward. So 0 and 6.2832 (one full turn) both land at
    // the top centre, and a quarter turn moves x out to 25 + radius.
    return { juce::roundToInt (25.0f + radius * std::sin (angle)), juce::roundToInt (25.0f - radius * std::cos (angle)) };
}
} // namespace

TEST (RoundSliders, RotaryRanges)
{
    // Each case builds its slider through a factory, so every check runs on a fresh object. Start
    // and end are the expected rotary angles, and stop is the expected stopAtEnd flag.
    struct Case { std::function<std::unique_ptr<juce::Slider>()> make; float start, end; bool stop; };
    // The endless case spans exactly 2π, from π to 3π. The two limited cases leave 0.5 rad off
    // each end. The case built with a float leaves 1.0 rad off each end, for example 4.14159 = π +
    // 1.
    const Case cases[] = {
        { [] { return std::make_unique<RoundSlider> (colourPalette::blue, true); }, 3.64159f, 8.92478f, true },
        { [] { return std::make_unique<RoundSlider> (colourPalette::blue, false); }, 3.14159f, 9.42478f, false },
        { [] { return std::make_unique<RoundSlider> (colourPalette::blue, 0.5f); }, 4.14159f, 8.42478f, true },
        { [] { return std::make_unique<RoundCenterSlider> (colourPalette::blue); }, 3.64159f, 8.92478f, true },
    };
    for (const auto& c : cases)
    {
        auto s = c.make();
        const auto p = s->getRotaryParameters();
        EXPECT_FLOAT_EQ (p.startAngleRadians, c.start);
        EXPECT_FLOAT_EQ (p.endAngleRadians, c.end);
        EXPECT_EQ (p.stopAtEnd, c.stop);
        EXPECT_EQ (s->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        // The text and the arc fill both take the colour passed to the constructor. The highlight
        // on the line after is the same fixed colour whatever was passed in.
        EXPECT_EQ (s->findColour (juce::Slider::textBoxTextColourId), colourPalette::blue);
        EXPECT_EQ (s->findColour (juce::Slider::rotarySliderFillColourId), colourPalette::blue);
        EXPECT_EQ (s->findColour (juce::Slider::textBoxHighlightColourId), juce::Colour (0x4cffffff));
    }
}

TEST (RoundSliders, DragsUpRaiseDownLowerEndlessWrapsLimitedStops)
{
    TRELIN_REQUIRE_DISPLAY();
    // A negative dy drags upward. The range is 0 to 1 over 250 pixels, so 50 pixels move the value
    // by 0.2.
    struct Case { bool limited; double start; float dy; double expected; };
    // 250 pixels are the whole range.
    const Case cases[] = {
        { true, 0.5, -50.0f, 0.7 },
        { true, 0.5, 50.0f, 0.3 },
        { true, 0.9, -100.0f, 1.0 },
        { false, 0.9, -50.0f, 0.1 },
        { false, 0.1, 50.0f, 0.9 },
    };
    for (const auto& c : cases)
    {
        // A new slider for each case keeps one case's value and drag state out of the next.
        RoundSlider s (colourPalette::offWhite, c.limited);
        s.setRange (0.0, 1.0);
        s.setSize (50, 50);
        // Setting the value without notification keeps setup from firing listeners before the
        // drag.
        s.setValue (c.start, juce::dontSendNotification);
        EditorTest::OnDesktop shown (s);
        // The drag starts at the knob's centre and moves only vertically, which is the motion
        // RotaryVerticalDrag reads.
        shown.input().drag ({ 25.0f, 25.0f }, { 25.0f, 25.0f + c.dy });
        // The streamed values name the failing case.
        EXPECT_NEAR (s.getValue(), c.expected, 1e-6) << c.limited << " " << c.start << " " << c.dy;
    }
}

TEST (RoundSliders, ArcsStartAtTheRangeStartOrAtTwelveOClock)
{
    EditorTest::ScopedAppLookAndFeel app;
    const auto outline = colourPalette::darkGrey;

    // Limited knob at 3/4: the arc covers 12 o'clock, not the far end.
    RoundSlider knob (colourPalette::blue, true);
    knob.setRange (0.0, 1.0);
    knob.setSize (50, 50);
    // Without a text box, the value text that lies across the middle band (see the layout test
    // below) cannot paint over the arc pixels sampled near 3 and 9 o'clock.
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // Over a limited span of 3.64159 to 8.92478 rad (5.283 rad), 0.75 reaches 3.64159 + 3.962 ≈
    // 7.60 rad. That is past 2π (12 o'clock) but short of the end minus 0.2.
    knob.setValue (0.75, juce::dontSendNotification);
    auto image = EditorTest::render (knob);
    const float a0 = KnobAngles::limitedStart, a1 = KnobAngles::limitedEnd;
    EXPECT_TRUE (near (image.getPixelAt (onArc (a0 + 0.2f).x, onArc (a0 + 0.2f).y), colourPalette::blue, 20));
    EXPECT_TRUE (near (image.getPixelAt (onArc (6.2832f).x, onArc (6.2832f).y), colourPalette::blue, 20));
    EXPECT_TRUE (near (image.getPixelAt (onArc (a1 - 0.2f).x, onArc (a1 - 0.2f).y), outline, 20));
    // Pixel (25, 49) is at 6 o'clock, in the part a limited knob leaves undrawn, so it stays fully
    // transparent.
    EXPECT_EQ (image.getPixelAt (25, 49).getAlpha(), 0); // the gap at 6 o'clock

    // Disabled: the value arc at 5/8 of its colour.
    knob.setEnabled (false);
    image = EditorTest::render (knob);
    // When disabled, the same arc point is expected in the colour ColourRules::disabled derives
    // from blue.
    EXPECT_TRUE (near (image.getPixelAt (onArc (a0 + 0.2f).x, onArc (a0 + 0.2f).y), ColourRules::disabled (colourPalette::blue), 20));

    // Centred knob: nothing at the middle; below it the arc runs counter-clockwise from 12.
    RoundCenterSlider pan (colourPalette::blue);
    // The range of -50 to 50 puts 0 at the middle of the span, which for this knob's angles is 2π,
    // or 12 o'clock.
    pan.setRange (-50.0, 50.0, 1.0);
    pan.setSize (50, 50);
    pan.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    pan.setValue (0.0, juce::dontSendNotification);
    image = EditorTest::render (pan);
    // With the value at the middle, the points just before, at and after 12 o'clock all show only
    // the outline.
    for (const float angle : { 6.0f, 6.2832f, 6.5f })
        EXPECT_TRUE (near (image.getPixelAt (onArc (angle).x, onArc (angle).y), outline, 20)) << angle;

    // -25 sits a quarter of the way along the span: 3.64159 + 1.32 ≈ 4.96 rad. The value arc
    // therefore runs from 4.96 up to 2π. 5.8 is inside it, while 6.8 (past 12) and 4.4 (before
    // 4.96) are outside it.
    pan.setValue (-25.0, juce::dontSendNotification);
    image = EditorTest::render (pan);
    EXPECT_TRUE (near (image.getPixelAt (onArc (5.8f).x, onArc (5.8f).y), colourPalette::blue, 20));
    EXPECT_TRUE (near (image.getPixelAt (onArc (6.8f).x, onArc (6.8f).y), outline, 20));
    EXPECT_TRUE (near (image.getPixelAt (onArc (4.4f).x, onArc (4.4f).y), outline, 20));
}

TEST (RoundSliders, ValueTextLiesAcrossTheMiddleOfTheKnob)
{
    RoundSlider knob (colourPalette::offWhite, true);
    knob.setSize (50, 50);
    // The layout comes from the slider's look-and-feel. The checks below pin a 16-pixel text band
    // centred vertically: (50 - 16) / 2 = 17, with the knob keeping the whole 50 × 50 area.
    const auto layout = knob.getLookAndFeel().getSliderLayout (knob);
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (0, 17, 50, 16));
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 50, 50));
}

TEST (ArrowVerticalSlider, ArrowButtonsInTheAccentColourStepTheValueAndTheValueBetweenThemOpensForTyping)
{
    TRELIN_REQUIRE_DISPLAY();
    ArrowVerticalSlider stepper (colourPalette::offWhite);
    // Range 1 to 16 in steps of 1, starting at 4, so each arrow click moves the value by exactly
    // 1.
    stepper.setRange (1.0, 16.0, 1.0);
    stepper.setValue (4.0, juce::dontSendNotification);
    stepper.setSize (27, 50);

    // The arrows are drawn in the accent colour, and follow it (the buttons are rebuilt).
    stepper.setAccentColour (colourPalette::blue);
    // The buttons are collected only after setAccentColour, because that call rebuilds them.
    std::vector<juce::Button*> buttons;
    for (auto* child : stepper.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
            buttons.push_back (b);
    ASSERT_EQ (buttons.size(), 2u);
    // Up and down are told apart by their y position, not by their order among the children.
    auto* up = buttons[0]->getY() < buttons[1]->getY() ? buttons[0] : buttons[1];
    auto* down = up == buttons[0] ? buttons[1] : buttons[0];
    // The arrows lie above and below the value, never under it.
    EXPECT_EQ (up->getBounds(), juce::Rectangle<int> (2, 0, 23, 18));
    EXPECT_EQ (down->getBounds(), juce::Rectangle<int> (2, 33, 23, 17));
    auto image = EditorTest::render (stepper);
    // This counts near-blue pixels inside the down button's bounds. More than 8 shows the arrow is
    // painted in the accent colour, not just a stray pixel.
    int blue = 0;
    for (int y = 33; y < 50; ++y)
        for (int x = 2; x < 25; ++x)
            blue += near (image.getPixelAt (x, y), colourPalette::blue, 10) ? 1 : 0;
    EXPECT_GT (blue, 8);

    EditorTest::OnDesktop shown (stepper);
    auto& mouse = shown.input();
    // y 9 is inside the up button, so 4 goes to 5. The two clicks at y 42 below fall in the down
    // button and bring it to 3.
    mouse.click ({ 13.0f, 9.0f });
    EXPECT_EQ (stepper.getValue(), 5.0);
    mouse.click ({ 13.0f, 42.0f });
    mouse.click ({ 13.0f, 42.0f });
    EXPECT_EQ (stepper.getValue(), 3.0);

    // A click on either half of the value steps nothing and opens it for typing.
    for (const float y : { 20.0f, 31.0f })
    {
        mouse.click ({ 13.0f, y });
        EXPECT_EQ (stepper.getValue(), 3.0) << y;
    }
    // The value's label is expected to be child 0. The asserts stop the test if it is missing or
    // no editor opened.
    auto* label = dynamic_cast<juce::Label*> (stepper.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    ASSERT_NE (label->getCurrentTextEditor(), nullptr);
    // The editor's text is cleared first, so the typed "12" replaces the shown 3 rather than being
    // added to it.
    label->getCurrentTextEditor()->setText ({}, false);
    mouse.type ("12");
    // Messages are pumped until the label's editor has closed, which is when the typed text
    // reaches the slider's value. The assert ends the test if that never happens.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return label->getCurrentTextEditor() == nullptr; }));
    EXPECT_EQ (stepper.getValue(), 12.0);
}
