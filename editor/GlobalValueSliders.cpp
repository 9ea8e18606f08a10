// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalValueSliders.h"

#include "ValueText.h"
#include "model/Constants.h"
#include "model/ModelIds.h"

namespace
{
// Side of the square each knob is given by centreKnob.
constexpr int knobSize = 50;

// The knob's range is set before its binding shows the model's value in it.
RoundSlider& withRange (RoundSlider& knob, double low, double high)
{
    // Both overloads return the slider itself, so a binding can be built on it in a member
    // initialiser list.
    knob.setRange (low, high, 1.0);
    return knob;
}

ArrowVerticalSlider& withRange (ArrowVerticalSlider& stepper, double low, double high)
{
    stepper.setRange (low, high, 1.0);
    return stepper;
}

// Steppers pass true, so each arrow click is its own undo step; the tempo knob passes false, so a
// drag or wheel turn is one.
SliderBinding::Options wholeNumbers (bool eachChangeIsAStep)
{
    SliderBinding::Options options;
    options.wholeNumber = true;
    options.eachChangeIsAStep = eachChangeIsAStep;
    return options;
}
} // namespace

SliderBinding::Options configureGainKnob (juce::Slider& knob)
{
    knob.setRange (ValueText::minimumGain, 6.0, 1.0);
    // Puts -15 dB at the middle of the travel, so the 21 dB above it get as much turn as the 45 dB
    // below.
    knob.setSkewFactorFromMidPoint (-15.0);
    knob.textFromValueFunction = [] (double v) { return ValueText::gain (v); };
    knob.setTextValueSuffix ("dB");
    SliderBinding::Options options;
    // Typed gains are read by ValueText::parseGain.
    options.parse = ValueText::parseGain;
    return options;
}

void centreKnob (juce::Component& owner, juce::Component& knob)
{
    knob.setSize (knobSize, knobSize);
    knob.setCentrePosition (owner.getWidth() / 2, owner.getHeight() / 2);
}

// ---------------------------------------------------------------------------------------------

TempoSlider::TempoSlider (juce::ValueTree playhead, juce::UndoManager& um)
    : slider (colourPalette::offWhite, true),
      bpm (withRange (slider, 1.0, 300.0), playhead, ModelIds::bpm, um, wholeNumbers (false))
{
    addAndMakeVisible (slider);
}

void TempoSlider::resized() { centreKnob (*this, slider); }

// ---------------------------------------------------------------------------------------------

TimeSigEditor::TimeSigEditor (juce::ValueTree timeSig, juce::UndoManager& um)
    : numeratorSlider (colourPalette::offWhite),
      denominatorSlider (colourPalette::offWhite),
      numerator (withRange (numeratorSlider, 1.0, 99.0), timeSig, ModelIds::numerator, um, wholeNumbers (true)),
      denominator (withRange (denominatorSlider, 1.0, 16.0), timeSig, ModelIds::denominator, um, [] {
          auto options = wholeNumbers (true);
          // The arrows double and halve; a typed power of two is taken as it stands.
          options.rule = [] (double before, double asked, bool typed)
          {
              const int v = (int) asked;
              // A typed value stands only if it is a power of two: typing 6 keeps the old
              // denominator, typing 8 sets 8.
              if (typed)
                  return juce::isPowerOfTwo (v) ? (double) v : before;
              // An arrow asks one step above or below before: from 4, asking 5 gives 8 and asking
              // 3 gives 2.
              return (double) nextDenominator ((int) before, v);
          };
          return options;
      }())
{
    slashLabel.setText ("/", juce::dontSendNotification);
    slashLabel.setColour (juce::Label::textColourId, colourPalette::offWhite);
    slashLabel.setJustificationType (juce::Justification::centred);
    slashLabel.setBorderSize ({}); // the 16-pixel slot has no room for the default insets

    addAndMakeVisible (numeratorSlider);
    addAndMakeVisible (slashLabel);
    addAndMakeVisible (denominatorSlider);
}

int TimeSigEditor::nextDenominator (int d, int v)
{
    // Doubling stops at 16, the range's top, and halving stops at 1; for v == d, or a step past
    // either end, the result is d.
    if (v > d && d < 16)
        return 2 * d;
    if (v < d && d >= 2)
        return d / 2;
    return d;
}

void TimeSigEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    // Example with width 100: the numerator is 42 wide, the slash covers 42 to 58 and is centred,
    // and the denominator is 42 wide from x 58.
    const int a = juce::jmin (w, w / 2 - 8);
    const int slashWidth = juce::jmin (w - a, 16);
    numeratorSlider.setBounds (0, 0, a, h);
    slashLabel.setBounds (a, 0, slashWidth, h);
    denominatorSlider.setBounds (a + slashWidth, 0, w - a - slashWidth, h);
}

// ---------------------------------------------------------------------------------------------

MasterGainSlider::MasterGainSlider (juce::ValueTree trackList, juce::UndoManager& um)
    : slider (colourPalette::offWhite, true),
      gain (slider, trackList, ModelIds::gain, um, configureGainKnob (slider))
{
    addAndMakeVisible (slider);
}

void MasterGainSlider::resized() { centreKnob (*this, slider); }
