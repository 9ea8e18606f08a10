// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ChoreTimer.h"
#include "model/ElementModels.h"
#include "model/ScopedListener.h"
#include "surface/KnobTurn.h"

#include <juce_data_structures/juce_data_structures.h>

// The settings page's knobs: 0 the tempo, 1 the keyboard's root, 2 its scale, 3 the
// controller's luminosity. For two seconds after every change of the scale, knobs 1 to 3
// show the scale's position in its family as three lights, and turns of knobs 1 and 3 are
// dropped. Knob 0's colour is the beat blink's.
class SettingsKnobList : private juce::ValueTree::Listener
{
public:
    static constexpr juce::uint32 showScaleMs = 2000;
    static constexpr int minBpm = 1, maxBpm = 300, minLuminosity = 5, maxLuminosity = 100;

    SettingsKnobList (juce::ValueTree root, juce::UndoManager& undoManager, const MillisecondClock& clock, ChoreTimer& chores);
    ~SettingsKnobList() override;

    void enter();
    void exit();
    bool isActive() const noexcept { return knobListener.isListening(); }
    bool isShowingScale() const noexcept { return showScale; }

    // Knobs 1 to 3's colours; ends the scale display when its time is up. A chore runs it on
    // every tick while the page is shown.
    void updateColours();

    // A value turned by some steps: bounded, or wrapped to the other end past either end.
    static int bounded (int value, int steps, int low, int high);
    static int wrapped (int value, int steps, int count);

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void knobTurned (int index);

    juce::ValueTree keyboard, playhead;
    juce::CachedValue<int> root, scale, luminosity, bpm;
    const MillisecondClock& clock;
    juce::ValueTree knobListNode;
    RemoteKnobList knobs;
    KnobTurn bpmTurn, rootTurn, scaleTurn, luminosityTurn;
    bool showScale = false;
    juce::uint32 showScaleUntil = 0;
    ScopedListener keyboardListener { *this }, knobListener { *this };
    ChoreTimer::Chore display;

    JUCE_DECLARE_NON_COPYABLE (SettingsKnobList)
};
