// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ChoreTimer.h"
#include "model/ElementModels.h"
#include "model/ScopedListener.h"

#include <juce_data_structures/juce_data_structures.h>

// Knob 0 and the slider zones of the settings page flash through the first half of every beat
// of the free-running tick count, whether the playhead plays or not; the zones preview the
// arpeggiator's pattern, one zone a beat (all six in mode 0).
class SettingsBlink : private juce::ValueTree::Listener
{
public:
    static constexpr int numZones = 6;

    SettingsBlink (juce::ValueTree root, ChoreTimer& chores);
    ~SettingsBlink() override;

    // Both ways the zones turn black. Entering starts the zones at the mode's first; the blink
    // runs on the chores only between the two.
    void enter();
    void exit();
    bool isActive() const noexcept { return active; }

    // One step of the blink, as its chore runs it on every tick while active.
    void blink();

    // The zone lit first in a mode, and the one lit after a zone.
    static int startStep (int arpMode);
    static int nextStep (int arpMode, int zone);

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void setZones (juce::Colour colour);
    void setActive (bool shouldBeActive);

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
    ChoreTimer::Chore blinkChore;

    JUCE_DECLARE_NON_COPYABLE (SettingsBlink)
};
