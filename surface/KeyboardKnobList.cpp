// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyboardKnobList.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "surface/ControlColour.h"

TrackMacroKnob::TrackMacroKnob (juce::ValueTree macroNode, juce::UndoManager& um, juce::ValueTree knobNode, const MillisecondClock& clock)
    : macro (std::move (macroNode)),
      knob (knobNode),
      turn (um, clock)
{
    // A knob turn writes the macro's value through the undo manager, so every turn is an undoable
    // edit.
    value.referTo (macro, ModelIds::value, &um);
    // The macro is listened to for the object's whole life; valueTreePropertyChanged ignores it
    // while detached.
    macroListener.listenTo (macro);
}

TrackMacroKnob::~TrackMacroKnob() = default;

juce::Colour TrackMacroKnob::colourFor (int v)
{
    // Brightness follows the value: blue's channels are scaled by the clamped value over maxValue.
    // So maxValue gives full blue, half of it about half-bright, and anything below minValue is
    // treated as minValue.
    return ControlColour::scaled (colourPalette::blue, juce::jlimit (minValue, maxValue, v), maxValue);
}

void TrackMacroKnob::showValue()
{
    value.forceUpdateOfCachedValue();
    ControlColour::set (knob.colour, colourFor (value.get()));
}

void TrackMacroKnob::attach()
{
    showValue();
    // The knob shows the macro's current value before its turns are listened to.
    knobListener.listenTo (knob.tree);
}

void TrackMacroKnob::detach() { knobListener.reset(); }

void TrackMacroKnob::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // Both the macro and the knob report here; nothing counts while detached or for any property
    // other than value.
    if (! isAttached() || property != ModelIds::value)
        return;

    if (node == macro)
    {
        showValue();
    }
    else if (node == knob.tree)
    {
        // turned hands the closure a step count; the closure adds it to the fresh macro value,
        // kept within minValue..maxValue, under a transaction named for the macro's value.
        turn.turned (knob, KnobTurn::transactionName (macro, ModelIds::value), [this] (int steps)
                     {
                         value.forceUpdateOfCachedValue();
                         value = KnobTurn::bounded (value.get(), steps, minValue, maxValue);
                     });
    }
}

//==============================================================================
TrackMacroKnobGroup::TrackMacroKnobGroup (juce::ValueTree trackNode, juce::UndoManager& um, const juce::ValueTree& knobList, const MillisecondClock& clock)
    : track (std::move (trackNode))
{
    const auto macros = track.getChildWithName (ModelIds::MACRO_LIST);
    // Macros and knobs are paired by index; whichever list is longer leaves its extra entries
    // unpaired.
    const int count = juce::jmin (macros.getNumChildren(), knobList.getNumChildren());
    for (int i = 0; i < count; ++i)
        knobs.push_back (std::make_unique<TrackMacroKnob> (macros.getChild (i), um, knobList.getChild (i), clock));
}

bool TrackMacroKnobGroup::isLive() const
{
    // A group is live only when its track is armed, runs the macro plugin and has a non-empty
    // preset name.
    return (bool) track[ModelIds::arm] && track[ModelIds::pluginName].toString() == KeyboardKnobList::macroPluginName
           && track[ModelIds::presetName].toString().isNotEmpty();
}

void TrackMacroKnobGroup::attach()
{
    for (auto& knob : knobs)
        knob->attach();
}

void TrackMacroKnobGroup::detach()
{
    for (auto& knob : knobs)
        knob->detach();
}

//==============================================================================
KeyboardKnobList::KeyboardKnobList (juce::ValueTree trackList, juce::UndoManager& um, juce::ValueTree knobList, const MillisecondClock& c)
    : ValueTreeObjectList (std::move (trackList)),
      undoManager (um),
      clock (c),
      knobListNode (std::move (knobList)),
      knobs (knobListNode)
{
    // The objects are built here rather than in the base, whose constructor cannot reach these
    // overrides.
    rebuildObjects();
}

KeyboardKnobList::~KeyboardKnobList()
{
    // Cleared before the groups are freed, so relayout does nothing from here on.
    active = false;
    freeObjects();
}

bool KeyboardKnobList::isSuitableType (const juce::ValueTree& node) const { return node.hasType (ModelIds::TRACK); }

std::unique_ptr<TrackMacroKnobGroup> KeyboardKnobList::createObject (const juce::ValueTree& node)
{
    return std::make_unique<TrackMacroKnobGroup> (node, undoManager, knobListNode, clock);
}

void KeyboardKnobList::enter()
{
    // Every knob is blanked first; only the knobs of live groups are then relit through attach.
    for (int i = 0; i < knobs.size(); ++i)
        ControlColour::set (knobs[i].colour, colourPalette::black);

    for (auto& group : getObjects())
        if (group->isLive())
            group->attach();

    // Set last, so a relayout requested during enter is ignored.
    active = true;
}

void KeyboardKnobList::exit()
{
    for (int i = 0; i < knobs.size(); ++i)
        ControlColour::set (knobs[i].colour, colourPalette::black);

    for (auto& group : getObjects())
        group->detach();

    active = false;
}

void KeyboardKnobList::relayout()
{
    if (! active)
        return;
    // Exit then enter works out from scratch which groups are live.
    exit();
    enter();
}

void KeyboardKnobList::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // Only arm, plugin or preset changes on a track directly in the list can change which groups
    // are live.
    if (active && node.getParent() == parent && node.hasType (ModelIds::TRACK)
        && (property == ModelIds::arm || property == ModelIds::pluginName || property == ModelIds::presetName))
        relayout();
}
