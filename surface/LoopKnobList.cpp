// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopKnobList.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "surface/ControlColour.h"
#include "surface/LoopPage.h"

namespace
{
// Knob indices on the loop page. Knob 2 has no handler here.
constexpr int gainKnob = 0, panKnob = 1, masterKnob = 3;
} // namespace

TrackKnobList::TrackKnobList (juce::ValueTree trackNode, juce::UndoManager& um, juce::ValueTree knobList, const MillisecondClock& clock)
    : track (std::move (trackNode)),
      knobListNode (std::move (knobList)),
      knobs (knobListNode),
      gainTurn (um, clock),
      panTurn (um, clock)
{
    // Both properties are written through the undo manager, so knob turns can be undone.
    gain.referTo (track, ModelIds::gain, &um);
    pan.referTo (track, ModelIds::pan, &um);
    // The track is listened to for the object's whole life. Its changes only recolour while the
    // knobs are attached.
    trackListener.listenTo (track);
}

TrackKnobList::~TrackKnobList() = default;

void TrackKnobList::attach()
{
    // The colours use the tree's current values, not a cache that may not have caught up yet.
    gain.forceUpdateOfCachedValue();
    pan.forceUpdateOfCachedValue();
    ControlColour::set (knobs[gainKnob].colour, LoopPage::gainColour (gain.get(), colourPalette::blue));
    ControlColour::set (knobs[panKnob].colour, LoopPage::panColour (pan.get()));
    // The knob listening comes last, so isActive turns true after the colours are set.
    knobListener.listenTo (knobListNode);
}

void TrackKnobList::detach()
{
    knobListener.reset();
}

void TrackKnobList::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (! isActive())
        return;

    if (node == track)
    {
        if (property == ModelIds::gain)
        {
            gain.forceUpdateOfCachedValue();
            ControlColour::set (knobs[gainKnob].colour, LoopPage::gainColour (gain.get(), colourPalette::blue));
        }
        else if (property == ModelIds::pan)
        {
            pan.forceUpdateOfCachedValue();
            ControlColour::set (knobs[panKnob].colour, LoopPage::panColour (pan.get()));
        }
        return;
    }

    // Of the knob list, only changes of a KNOB's value under this list are handled.
    if (property != ModelIds::value || node.getParent() != knobListNode)
        return;

    const int index = knobListNode.indexOf (node);
    if (index == gainKnob)
    {
        gainTurn.turned (knobs[gainKnob], KnobTurn::transactionName (track, ModelIds::gain), [this] (int steps)
                         {
                             gain.forceUpdateOfCachedValue();
                             // Gain is in dB, one step per dB, clamped to the page's range. A gain
                             // of -3 with 2 steps becomes -1.
                             gain = juce::jlimit (LoopPage::minGainDb, LoopPage::maxGainDb, gain.get() + (float) steps);
                         });
    }
    else if (index == panKnob)
    {
        panTurn.turned (knobs[panKnob], KnobTurn::transactionName (track, ModelIds::pan), [this] (int steps)
                        {
                            pan.forceUpdateOfCachedValue();
                            // Pan is scaled to a position of up to ±panSteps, moved one position
                            // per step, clamped, and scaled back. A pan of 0 with 3 steps becomes
                            // 3 / panSteps.
                            const auto position = juce::jlimit (-LoopPage::panSteps, LoopPage::panSteps, pan.get() * LoopPage::panSteps + (float) steps);
                            pan = position / LoopPage::panSteps;
                        });
    }
}

//==============================================================================
LoopKnobList::LoopKnobList (juce::ValueTree tracks, juce::UndoManager& um, juce::ValueTree knobList, const MillisecondClock& c)
    : ValueTreeObjectList (std::move (tracks)),
      undoManager (um),
      clock (c),
      knobListNode (std::move (knobList)),
      knobs (knobListNode),
      masterTurn (um, c)
{
    // The master gain is the gain property of the track list node itself, written with undo.
    gain.referTo (parent, ModelIds::gain, &undoManager);
    // One TrackKnobList is made per TRACK child, in tree order.
    rebuildObjects();
}

LoopKnobList::~LoopKnobList()
{
    // The knob listening stops before the per-track objects are freed.
    knobListener.reset();
    freeObjects();
}

bool LoopKnobList::isSuitableType (const juce::ValueTree& node) const { return node.hasType (ModelIds::TRACK); }

std::unique_ptr<TrackKnobList> LoopKnobList::createObject (const juce::ValueTree& node)
{
    return std::make_unique<TrackKnobList> (node, undoManager, knobListNode, clock);
}

void LoopKnobList::enter()
{
    // Every knob turns black first, so knob 2 and the knobs of unarmed tracks stay dark.
    for (int i = 0; i < knobs.size(); ++i)
        ControlColour::set (knobs[i].colour, colourPalette::black);

    // Each armed track's object attaches to the same knob list, and each handles knobs 0 and 1.
    for (auto& trackKnobList : getObjects())
        if ((bool) trackKnobList->getTrack()[ModelIds::arm])
            trackKnobList->attach();

    // The master gain is read fresh before knob 3 is coloured off-white by its level.
    gain.forceUpdateOfCachedValue();
    ControlColour::set (knobs[masterKnob].colour, LoopPage::gainColour (gain.get(), colourPalette::offWhite));
    knobListener.listenTo (knobListNode);
}

void LoopKnobList::exit()
{
    // Every object is detached whether its track is armed or not, because arm may have changed
    // since enter.
    for (auto& trackKnobList : getObjects())
        trackKnobList->detach();
    knobListener.reset();
}

void LoopKnobList::relayout()
{
    // While the page is inactive, added or removed tracks need no work, because enter lays out
    // from the current tree.
    if (! isActive())
        return;
    exit();
    enter();
}

void LoopKnobList::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (! isActive())
        return;

    if (node == parent && property == ModelIds::gain)
    {
        gain.forceUpdateOfCachedValue();
        ControlColour::set (knobs[masterKnob].colour, LoopPage::gainColour (gain.get(), colourPalette::offWhite));
    }
    else if (property == ModelIds::arm && LoopPage::isTrackOf (node, parent))
    {
        // An arm change re-runs exit and enter, so attachment follows the arms.
        relayout();
    }
    else if (property == ModelIds::value && node.getParent() == knobListNode && knobListNode.indexOf (node) == masterKnob)
    {
        // Knob 3 edits the master gain in the same one-dB steps, in a transaction named after the
        // track list node and gain.
        masterTurn.turned (knobs[masterKnob], KnobTurn::transactionName (parent, ModelIds::gain), [this] (int steps)
                           {
                               gain.forceUpdateOfCachedValue();
                               gain = juce::jlimit (LoopPage::minGainDb, LoopPage::maxGainDb, gain.get() + (float) steps);
                           });
    }
}
