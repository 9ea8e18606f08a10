// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/ScopedListener.h"
#include "model/ValueTreeObjectList.h"
#include "surface/KnobTurn.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

// One knob of the keyboard page bound to one MACRO of a track: while attached, a turn moves
// the macro (0 to 100) and the knob shows its value.
class TrackMacroKnob : private juce::ValueTree::Listener
{
public:
    static constexpr int minValue = 0, maxValue = 100;

    TrackMacroKnob (juce::ValueTree macro, juce::UndoManager& undoManager, juce::ValueTree knob, const MillisecondClock& clock);
    ~TrackMacroKnob() override;

    void attach();
    void detach();
    bool isAttached() const noexcept { return knobListener.isListening(); }

    // A macro value as the knob's colour: blue dimmed from full at 100 to black at 0.
    static juce::Colour colourFor (int value);

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void showValue();

    juce::ValueTree macro;
    juce::CachedValue<int> value;
    RemoteKnob knob;
    KnobTurn turn;
    ScopedListener macroListener { *this }, knobListener { *this };

    JUCE_DECLARE_NON_COPYABLE (TrackMacroKnob)
};

// The four macro knobs of one track.
class TrackMacroKnobGroup
{
public:
    TrackMacroKnobGroup (juce::ValueTree track, juce::UndoManager& undoManager, const juce::ValueTree& knobList, const MillisecondClock& clock);

    const juce::ValueTree& getTrack() const noexcept { return track; }
    // Whether its knobs are live: the track is armed and hosts the macro plugin with a preset.
    bool isLive() const;
    void attach();
    void detach();
    int size() const noexcept { return (int) knobs.size(); }
    TrackMacroKnob& getKnob (int index) const { return *knobs[(size_t) index]; }

private:
    juce::ValueTree track;
    std::vector<std::unique_ptr<TrackMacroKnob>> knobs;

    JUCE_DECLARE_NON_COPYABLE (TrackMacroKnobGroup)
};

// The keyboard page's knobs: one group per track, in track order, whether the page is shown
// or not; while it is shown, the groups of live tracks are attached and every other knob is
// black.
class KeyboardKnobList : private ValueTreeObjectList<TrackMacroKnobGroup>
{
public:
    // The plugin whose first four parameters the macros drive.
    static inline const juce::String macroPluginName { "Surge XT" };

    KeyboardKnobList (juce::ValueTree trackList, juce::UndoManager& undoManager, juce::ValueTree knobList, const MillisecondClock& clock);
    ~KeyboardKnobList() override;

    void enter();
    void exit();
    bool isActive() const noexcept { return active; }

    int getNumGroups() const noexcept { return size(); }

private:
    bool isSuitableType (const juce::ValueTree& node) const override;
    std::unique_ptr<TrackMacroKnobGroup> createObject (const juce::ValueTree& node) override;
    juce::ValueTree nodeOf (const TrackMacroKnobGroup& object) const override { return object.getTrack(); }
    void objectAdded (TrackMacroKnobGroup&) override { relayout(); }
    void objectRemoved (std::unique_ptr<TrackMacroKnobGroup>&, int) override { relayout(); }

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void relayout();

    juce::UndoManager& undoManager;
    const MillisecondClock& clock;
    juce::ValueTree knobListNode;
    RemoteKnobList knobs;
    // The page is shown: the live groups are attached.
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE (KeyboardKnobList)
};
