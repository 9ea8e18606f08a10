// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/ScopedListener.h"
#include "model/ValueTreeObjectList.h"
#include "surface/KnobTurn.h"

#include <juce_data_structures/juce_data_structures.h>

// Knobs 0 and 1 of one track on the loop page, handled while that track is armed and the
// page is active.
class TrackKnobList : private juce::ValueTree::Listener
{
public:
    TrackKnobList (juce::ValueTree track, juce::UndoManager& undoManager, juce::ValueTree knobList, const MillisecondClock& clock);
    ~TrackKnobList() override;

    void attach();
    void detach();
    bool isActive() const noexcept { return knobListener.isListening(); }
    const juce::ValueTree& getTrack() const noexcept { return track; }

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

    juce::ValueTree track;
    juce::CachedValue<float> gain, pan;
    juce::ValueTree knobListNode;
    RemoteKnobList knobs;
    KnobTurn gainTurn, panTurn;
    ScopedListener trackListener { *this }, knobListener { *this };

    JUCE_DECLARE_NON_COPYABLE (TrackKnobList)
};

// The loop page's knobs: knob 3 for the master gain, and one TrackKnobList per track for
// knobs 0 and 1. Knob 2 is dark and unused here.
class LoopKnobList : private ValueTreeObjectList<TrackKnobList>
{
public:
    LoopKnobList (juce::ValueTree trackList, juce::UndoManager& undoManager, juce::ValueTree knobList, const MillisecondClock& clock);
    ~LoopKnobList() override;

    void enter();
    void exit();
    bool isActive() const noexcept { return knobListener.isListening(); }

    int getNumTrackKnobLists() const noexcept { return size(); }

private:
    bool isSuitableType (const juce::ValueTree& node) const override;
    std::unique_ptr<TrackKnobList> createObject (const juce::ValueTree& node) override;
    juce::ValueTree nodeOf (const TrackKnobList& object) const override { return object.getTrack(); }
    void objectAdded (TrackKnobList&) override { relayout(); }
    void objectRemoved (std::unique_ptr<TrackKnobList>&, int) override { relayout(); }

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void relayout();

    juce::CachedValue<float> gain;
    juce::UndoManager& undoManager;
    const MillisecondClock& clock;
    juce::ValueTree knobListNode;
    RemoteKnobList knobs;
    KnobTurn masterTurn;
    ScopedListener knobListener { *this };

    JUCE_DECLARE_NON_COPYABLE (LoopKnobList)
};
