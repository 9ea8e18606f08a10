// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalValueSliders.h"

#include "ValueText.h"
#include "model/Constants.h"
#include "model/ModelIds.h"

namespace
{
constexpr int knobSize = 50;
} // namespace

void configureGainKnob (juce::Slider& knob)
{
    knob.setRange (ValueText::minimumGain, 6.0, 1.0);
    knob.setSkewFactorFromMidPoint (-15.0);
    knob.textFromValueFunction = [] (double v) { return ValueText::gain (v); };
    knob.setTextValueSuffix ("dB");
}

void centreKnob (juce::Component& owner, juce::Component& knob)
{
    knob.setSize (knobSize, knobSize);
    knob.setCentrePosition (owner.getWidth() / 2, owner.getHeight() / 2);
}

// ---------------------------------------------------------------------------------------------

TempoSlider::TempoSlider (juce::ValueTree ph, juce::UndoManager& um)
    : playhead (std::move (ph)), bpm (playhead, ModelIds::bpm, &um), undoManager (um),
      slider (colourPalette::offWhite, true)
{
    playhead.addListener (this);
    slider.setRange (1.0, 300.0, 1.0);
    slider.setValue (bpm.get(), juce::dontSendNotification);
    slider.onDragStart = [this] { undoManager.beginNewTransaction(); };
    slider.onValueChange = [this] { bpm = (int) slider.getValue(); };
    addAndMakeVisible (slider);
}

void TempoSlider::resized() { centreKnob (*this, slider); }

void TempoSlider::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != playhead || property != ModelIds::bpm)
        return;
    bpm.forceUpdateOfCachedValue();
    slider.setValue (bpm.get(), juce::dontSendNotification);
}

// ---------------------------------------------------------------------------------------------

TimeSigEditor::TimeSigEditor (juce::ValueTree ts, juce::UndoManager& um)
    : timeSig (std::move (ts)),
      numerator (timeSig, ModelIds::numerator, &um),
      denominator (timeSig, ModelIds::denominator, &um),
      undoManager (um),
      numeratorSlider (colourPalette::offWhite),
      denominatorSlider (colourPalette::offWhite)
{
    timeSig.addListener (this);

    numeratorSlider.setRange (1.0, 99.0, 1.0);
    numeratorSlider.setValue (numerator.get(), juce::dontSendNotification);
    numeratorSlider.onValueChange = [this]
    {
        undoManager.beginNewTransaction();
        numerator = (int) numeratorSlider.getValue();
    };

    denominatorSlider.setRange (1.0, 16.0, 1.0);
    denominatorSlider.setValue (denominator.get(), juce::dontSendNotification);
    denominatorSlider.onValueChange = [this]
    {
        const int d = denominator.get();
        const int next = nextDenominator (d, (int) denominatorSlider.getValue());
        if (next != d)
        {
            undoManager.beginNewTransaction();
            denominator = next;
        }
    };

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
    if (v > d && d < 16)
        return 2 * d;
    if (v < d && d >= 2)
        return d / 2;
    return d;
}

void TimeSigEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    const int a = juce::jmin (w, w / 2 - 8);
    const int slashWidth = juce::jmin (w - a, 16);
    numeratorSlider.setBounds (0, 0, a, h);
    slashLabel.setBounds (a, 0, slashWidth, h);
    denominatorSlider.setBounds (a + slashWidth, 0, w - a - slashWidth, h);
}

void TimeSigEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != timeSig)
        return;
    if (property == ModelIds::numerator)
    {
        numerator.forceUpdateOfCachedValue();
        numeratorSlider.setValue (numerator.get(), juce::dontSendNotification);
    }
    else if (property == ModelIds::denominator)
    {
        denominator.forceUpdateOfCachedValue();
        denominatorSlider.setValue (denominator.get(), juce::dontSendNotification);
    }
}

// ---------------------------------------------------------------------------------------------

MasterGainSlider::MasterGainSlider (juce::ValueTree tl, juce::UndoManager& um)
    : trackList (std::move (tl)), gain (trackList, ModelIds::gain, &um), undoManager (um),
      slider (colourPalette::offWhite, true)
{
    trackList.addListener (this);
    configureGainKnob (slider);
    slider.setValue (gain.get(), juce::dontSendNotification);
    slider.onDragStart = [this] { undoManager.beginNewTransaction(); };
    slider.onValueChange = [this] { gain = slider.getValue(); };
    addAndMakeVisible (slider);
}

void MasterGainSlider::resized() { centreKnob (*this, slider); }

void MasterGainSlider::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != trackList || property != ModelIds::gain)
        return;
    gain.forceUpdateOfCachedValue();
    // Shown in whole decibels; the model keeps what its writer wrote.
    slider.setValue (gain.get(), juce::dontSendNotification);
}
