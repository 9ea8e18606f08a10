// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

// The surface's millisecond counter. Pages measure the time between knob turns with it;
// tests give it a clock of their own.
class MillisecondClock
{
public:
    using Source = std::function<juce::uint32()>;

    juce::uint32 now() const { return source != nullptr ? source() : juce::Time::getMillisecondCounter(); }
    // An empty source restores the system's counter.
    void setSource (Source newSource) { source = std::move (newSource); }

private:
    Source source;
};

// One page's handling of one controller knob. The controller sends relative steps, which the
// link adds up in KNOB value; a handler applies the steps to what the knob edits, through
// the undo manager, and sets KNOB value back to 0. Turns of one knob without a pause longer
// than one second join one undo step named after the node and property edited; a turn of
// another knob, or any edit that begins a transaction of another name, starts a new step.
class KnobTurn
{
public:
    static constexpr juce::uint32 joinWithinMs = 1000;

    KnobTurn (juce::UndoManager& undoManager, const MillisecondClock& clock);

    // Call on every change of the knob's value. Reads the accumulated steps from the tree;
    // when there are any, opens or continues the transaction of the given name and calls
    // apply with them (apply writes through the undo manager), then writes KNOB value 0.
    // The write of 0 calls the handler again, which then finds no steps and does nothing.
    void turned (RemoteKnob& knob, const juce::String& transactionName, const std::function<void (int steps)>& apply);

    // The transaction name of a knob's edit of a property: "TRACK n MACRO m" for a MACRO of
    // a track, "TRACK n property" for a TRACK (n and m are indices from 0), and the node type
    // and property for any other node ("PLAYHEAD bpm", "TRACK_LIST gain").
    static juce::String transactionName (const juce::ValueTree& node, const juce::Identifier& property);

    // A value turned by some steps and bounded; the steps may be as large as a file holds.
    static int bounded (int value, int steps, int low, int high)
    {
        return (int) juce::jlimit<juce::int64> (low, high, (juce::int64) value + steps);
    }

private:
    juce::UndoManager& undoManager;
    const MillisecondClock& clock;
    juce::uint32 lastTurn = 0;

    JUCE_DECLARE_NON_COPYABLE (KnobTurn)
};
