// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ArcBand.h"
#include "MeterRepaintTicker.h"
#include "RoundSliders.h"
#include "SliderBinding.h"

#include <juce_data_structures/juce_data_structures.h>

// A TRACK's gain knob, in its arm colour, with the track's two level meters as rings round it.
// Gain and levels stay the doubles the model stores; the knob shows gain in 1 dB steps. While
// the engine meters the track, the rings show its live levels (LiveLevels), read on the shared
// repaint tick, since the tree gets them only slowly; without an engine they show the tree's.
class TrackGainSlider : public juce::Component,
                        private juce::ValueTree::Listener,
                        private MeterRepaintTicker::Meter
{
public:
    TrackGainSlider (juce::ValueTree track, juce::UndoManager& undoManager, MeterRepaintTicker& ticker);
    ~TrackGainSlider() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Leaves only the knob (the loop macro bar's knobs).
    void hideMeter() { showMeter = false; }

    RoundSlider& getKnob() noexcept { return slider; }
    SliderBinding& getBinding() noexcept { return gain; }

    // The area the meters cover, which a level change repaints.
    juce::Rectangle<int> meterArea() const;

    // The meter's arc for a level: from the range's start, clipped at the range's end.
    static float meterEndAngle (double level);

    // The part of the meter area that a meter of the given radius changes in when its level
    // goes from one value to another: the box of the arc between the two ends.
    juce::Rectangle<int> changedMeterArea (double from, double to, float radius) const;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    bool repaintIfPending() override;
    void enablementChanged() override;
    double shownLevelL() const { return live ? liveL : levelL.get(); }
    double shownLevelR() const { return live ? liveR : levelR.get(); }
    void drawMeter (juce::Graphics&, double level, float radius, float gradientTop, float gradientBottom);

    juce::ValueTree track;
    juce::CachedValue<bool> arm;
    juce::CachedValue<double> levelL, levelR;
    RoundSlider slider;
    SliderBinding gain;
    bool repaintPending = false;
    bool showMeter = true;
    // The live levels as last read on the repaint tick, and whether there were any.
    bool live = false;
    double liveL = 0.0, liveR = 0.0;
    // The levels drawn or asked for since the last repaint request: the next covers only what
    // changed since.
    ArcSpan spanL, spanR;
    MeterRepaintTicker& ticker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackGainSlider)
};

// A TRACK's pan knob (-1 to 1 shown as 50L to 50R), in its arm colour.
class TrackPanSlider : public juce::Component, private juce::ValueTree::Listener
{
public:
    TrackPanSlider (juce::ValueTree track, juce::UndoManager& undoManager);

    void resized() override;
    RoundCenterSlider& getKnob() noexcept { return slider; }
    SliderBinding& getBinding() noexcept { return pan; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    juce::ValueTree track;
    juce::CachedValue<bool> arm;
    RoundCenterSlider slider;
    SliderBinding pan;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackPanSlider)
};

// The knob colour of a track: blue while armed, navy otherwise.
juce::Colour trackAccent (bool armed);
