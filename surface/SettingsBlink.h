// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/ScopedListener.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

// Knob 0 and the slider zones of the settings page flash through the first half of every beat
// of the free-running tick count, whether the playhead plays or not; the zones preview the
// arpeggiator's pattern, one zone a beat (all six in mode 0).
class SettingsBlink : private juce::ValueTree::Listener,
                      public juce::Timer
{
public:
    static constexpr int timerIntervalMs = 10;
    static constexpr int numZones = 6;

    explicit SettingsBlink (juce::ValueTree root);
    ~SettingsBlink() override;

    // Both ways, the zones turn black.
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }
    // The zone lit on the next beat becomes the mode's first.
    void restart();

    void timerCallback() override;

    // The zone lit first in a mode, and the one lit after a zone.
    static int startStep (int arpMode);
    static int nextStep (int arpMode, int zone);

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void setZones (juce::Colour colour);

    juce::ValueTree playhead;
    RemoteSlider slider;
    RemoteKnob knob;
    TimeSig timeSig;
    juce::CachedValue<int> arpMode;
    juce::CachedValue<double> ticksFreerun;
    juce::CachedValue<bool> play;
    double nextBeat = 0.0;
    int blinkStep = 0;
    int lastArpMode = 0;
    bool active = false;
    ScopedListener playheadListener { *this };

    JUCE_DECLARE_NON_COPYABLE (SettingsBlink)
};
