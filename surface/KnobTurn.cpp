// SPDX-License-Identifier: GPL-3.0-or-later
#include "KnobTurn.h"

#include "model/ModelIds.h"
#include "surface/RemoteDialogue.h"

#include <limits>

KnobTurn::KnobTurn (juce::UndoManager& um, const MillisecondClock& c)
    : undoManager (um), clock (c)
{
}

void KnobTurn::turned (RemoteKnob& knob, const juce::String& name, const std::function<void (int steps)>& apply)
{
    // The steps the link has added up in KNOB value, read through clampedSetting over the whole
    // int range.
    const int steps = RemoteDialogue::clampedSetting (knob.tree[ModelIds::value],
                                                      std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max());
    // Zero steps is also what the reset write below finds, so returning here keeps that write from
    // touching the transaction or lastTurn.
    if (steps == 0)
        return;

    const auto now = clock.now();
    // Unsigned difference: correct across the counter's wrap-around.
    if (undoManager.getCurrentTransactionName() != name || now - lastTurn > joinWithinMs)
    {
        // A new step begins when the pause is longer than joinWithinMs. Turns at 5000 and 5800 ms
        // join one step; turns at 5000 and 6100 ms do not.
        undoManager.beginNewTransaction();
        undoManager.setCurrentTransactionName (name);
    }
    lastTurn = now;

    apply (steps);

    // A CachedValue writes only when the new value differs from its cache, so the refresh makes
    // the assignment of 0 reach the tree.
    knob.value.forceUpdateOfCachedValue();
    knob.value = 0;
}

juce::String KnobTurn::transactionName (const juce::ValueTree& node, const juce::Identifier& property)
{
    if (node.hasType (ModelIds::MACRO))
    {
        const auto macroList = node.getParent();
        const auto track = macroList.getParent();
        // Both numbers are positions among siblings. A track at index 2 and a macro at index 1
        // give "TRACK 2 MACRO 1".
        return "TRACK " + juce::String (track.getParent().indexOf (track)) + " MACRO " + juce::String (macroList.indexOf (node));
    }

    if (node.hasType (ModelIds::TRACK))
        return "TRACK " + juce::String (node.getParent().indexOf (node)) + " " + property.toString();

    return node.getType().toString() + " " + property.toString();
}
