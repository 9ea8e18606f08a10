// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopPage.h"

#include "model/Constants.h"
#include "model/ModelIds.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Colour black { 0xff000000 };
constexpr int trackSoundButton = 1, loopButton = 3;
constexpr int gainKnob = 0, panKnob = 1, unusedKnob = 2, masterKnob = 3;

juce::Colour scaled (juce::Colour base, float level)
{
    const auto channel = [level] (juce::uint8 value) { return (juce::uint8) (int) ((float) value * level); };
    return juce::Colour (channel (base.getRed()), channel (base.getGreen()), channel (base.getBlue()));
}

// The cached value may lag behind the tree inside another listener's callback; the
// comparison that skips equal writes must see the tree's value.
void setColour (ElementValue<juce::Colour>& colour, juce::Colour newColour)
{
    colour.forceUpdateOfCachedValue();
    colour = newColour;
}

bool isTrackOf (const juce::ValueTree& node, const juce::ValueTree& trackList)
{
    return node.hasType (ModelIds::TRACK) && node.getParent() == trackList;
}

// The position of a child among the siblings of its own type, which is its index in the
// page's object lists.
int indexAmongType (const juce::ValueTree& parent, const juce::ValueTree& child)
{
    int index = 0;
    for (const auto& sibling : parent)
    {
        if (sibling == child)
            return index;
        if (sibling.hasType (child.getType()))
            ++index;
    }
    return index;
}

template <typename Objects, typename NodeOf>
void sortByTree (Objects& objects, const juce::ValueTree& parent, NodeOf nodeOf)
{
    std::stable_sort (objects.begin(), objects.end(),
                      [&] (const auto& a, const auto& b) { return parent.indexOf (nodeOf (a)) < parent.indexOf (nodeOf (b)); });
}
} // namespace

namespace LoopPage
{
juce::Colour gainColour (float gainDb, juce::Colour base)
{
    return scaled (base, juce::jlimit (0.0f, 1.0f, (gainDb - minGainDb) / (maxGainDb - minGainDb)));
}

juce::Colour panColour (float pan)
{
    return scaled (colourPalette::blue, juce::jlimit (0.0f, 1.0f, std::abs (pan)));
}

int nextRowStart (int k)
{
    // Rows of 6 and 5 pads repeat every 11 pads: rows start at offsets 0 and 6.
    const int r = k % padsPerTwoRows;
    if (r >= 1 && r <= 5)
        return k + (6 - r);
    if (r >= 7)
        return k + (padsPerTwoRows - r);
    return k;
}
} // namespace LoopPage

//==============================================================================
LoopButtonList::LoopButtonList (juce::ValueTree tracks, juce::ValueTree buttonList)
    : trackList (std::move (tracks)),
      buttonListNode (std::move (buttonList)),
      buttons (buttonListNode)
{
    auto root = trackList.getParent();
    menuFromRemote.referTo (root, ModelIds::menuFromRemote, nullptr);
    trackList.addListener (this);
}

LoopButtonList::~LoopButtonList()
{
    buttonListNode.removeListener (this);
    trackList.removeListener (this);
}

bool LoopButtonList::anyTrackArmed() const
{
    for (const auto& track : trackList)
        if (track.hasType (ModelIds::TRACK) && (bool) track[ModelIds::arm])
            return true;
    return false;
}

void LoopButtonList::updateTrackSoundButton()
{
    setColour (buttons[trackSoundButton].colour, anyTrackArmed() ? colourPalette::blue : black);
}

void LoopButtonList::updateColours()
{
    setColour (buttons[0].colour, black);
    updateTrackSoundButton();
    setColour (buttons[2].colour, black);
    setColour (buttons[loopButton].colour, colourPalette::green);
    for (int i = 4; i <= 7; ++i)
        setColour (buttons[i].colour, black);

    if (! active)
        buttonListNode.addListener (this);
    active = true;
}

void LoopButtonList::deactivate()
{
    buttonListNode.removeListener (this);
    active = false;
}

void LoopButtonList::launchRequestedClips()
{
    // The requests are read before any launch is written: a launch makes the engine withdraw
    // the other requests of its track.
    std::vector<std::pair<juce::ValueTree, bool>> requests;
    for (const auto& track : trackList)
    {
        if (! track.hasType (ModelIds::TRACK))
            continue;
        for (const auto& clip : track.getChildWithName (ModelIds::CLIP_LIST))
            if (clip.hasType (ModelIds::CLIP))
                requests.emplace_back (clip, (bool) clip[ModelIds::launchFromRemote]);
    }

    for (auto& [clip, requested] : requests)
        clip.setProperty (ModelIds::launch, requested, nullptr);
}

void LoopButtonList::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (! active)
        return;

    if (property == ModelIds::arm && isTrackOf (node, trackList))
    {
        updateTrackSoundButton();
        return;
    }

    if (property != ModelIds::down || node.getParent() != buttonListNode)
        return;

    const int index = buttonListNode.indexOf (node);
    if (! juce::isPositiveAndBelow (index, buttons.size()))
        return;

    auto& down = buttons[index].down;
    down.forceUpdateOfCachedValue();
    const bool pressed = down.get();

    if (index == trackSoundButton && pressed)
    {
        if (anyTrackArmed())
        {
            menuFromRemote.forceUpdateOfCachedValue();
            menuFromRemote = LoopPage::trackSoundPage;
        }
    }
    else if (index == loopButton && ! pressed)
    {
        launchRequestedClips();
        menuFromRemote.forceUpdateOfCachedValue();
        menuFromRemote = 0; // leaves the page: nothing of this object may be used after it
    }
}

//==============================================================================
TrackKnobList::TrackKnobList (juce::ValueTree trackNode, juce::UndoManager& um, juce::ValueTree knobList, const MillisecondClock& clock)
    : track (std::move (trackNode)),
      undoManager (um),
      knobListNode (std::move (knobList)),
      knobs (knobListNode),
      gainTurn (um, clock),
      panTurn (um, clock)
{
    gain.referTo (track, ModelIds::gain, &undoManager);
    pan.referTo (track, ModelIds::pan, &undoManager);
    track.addListener (this);
}

TrackKnobList::~TrackKnobList()
{
    knobListNode.removeListener (this);
    track.removeListener (this);
}

void TrackKnobList::attach()
{
    gain.forceUpdateOfCachedValue();
    pan.forceUpdateOfCachedValue();
    setColour (knobs[gainKnob].colour, LoopPage::gainColour (gain.get(), colourPalette::blue));
    setColour (knobs[panKnob].colour, LoopPage::panColour (pan.get()));

    if (! active)
        knobListNode.addListener (this);
    active = true;
}

void TrackKnobList::detach()
{
    knobListNode.removeListener (this);
    active = false;
}

void TrackKnobList::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (! active)
        return;

    if (node == track)
    {
        if (property == ModelIds::gain)
        {
            gain.forceUpdateOfCachedValue();
            setColour (knobs[gainKnob].colour, LoopPage::gainColour (gain.get(), colourPalette::blue));
        }
        else if (property == ModelIds::pan)
        {
            pan.forceUpdateOfCachedValue();
            setColour (knobs[panKnob].colour, LoopPage::panColour (pan.get()));
        }
        return;
    }

    if (property != ModelIds::value || node.getParent() != knobListNode)
        return;

    const int index = knobListNode.indexOf (node);
    if (index == gainKnob)
    {
        gainTurn.turned (knobs[gainKnob], KnobTurn::transactionName (track, ModelIds::gain), [this] (int steps)
                         {
                             gain.forceUpdateOfCachedValue();
                             gain = juce::jlimit (LoopPage::minGainDb, LoopPage::maxGainDb, gain.get() + (float) steps);
                         });
    }
    else if (index == panKnob)
    {
        panTurn.turned (knobs[panKnob], KnobTurn::transactionName (track, ModelIds::pan), [this] (int steps)
                        {
                            pan.forceUpdateOfCachedValue();
                            const auto position = juce::jlimit (-LoopPage::panSteps, LoopPage::panSteps, pan.get() * LoopPage::panSteps + (float) steps);
                            pan = position / LoopPage::panSteps;
                        });
    }
}

//==============================================================================
LoopKnobList::LoopKnobList (juce::ValueTree tracks, juce::UndoManager& um, juce::ValueTree knobList, const MillisecondClock& c)
    : trackList (std::move (tracks)),
      undoManager (um),
      clock (c),
      knobListNode (std::move (knobList)),
      knobs (knobListNode),
      masterTurn (um, c)
{
    gain.referTo (trackList, ModelIds::gain, &undoManager);
    for (const auto& track : trackList)
        if (track.hasType (ModelIds::TRACK))
            trackKnobs.push_back (std::make_unique<TrackKnobList> (track, undoManager, knobListNode, clock));
    trackList.addListener (this);
}

LoopKnobList::~LoopKnobList()
{
    knobListNode.removeListener (this);
    trackList.removeListener (this);
}

void LoopKnobList::activate()
{
    for (int i = 0; i < knobs.size(); ++i)
        setColour (knobs[i].colour, black);

    for (auto& trackKnobList : trackKnobs)
        if ((bool) trackKnobList->getTrack()[ModelIds::arm])
            trackKnobList->attach();

    gain.forceUpdateOfCachedValue();
    setColour (knobs[masterKnob].colour, LoopPage::gainColour (gain.get(), colourPalette::offWhite));

    if (! active)
        knobListNode.addListener (this);
    active = true;
}

void LoopKnobList::deactivate()
{
    for (auto& trackKnobList : trackKnobs)
        trackKnobList->detach();
    knobListNode.removeListener (this);
    active = false;
}

void LoopKnobList::relayout()
{
    if (! active)
        return;
    deactivate();
    activate();
}

void LoopKnobList::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (! active)
        return;

    if (node == trackList && property == ModelIds::gain)
    {
        gain.forceUpdateOfCachedValue();
        setColour (knobs[masterKnob].colour, LoopPage::gainColour (gain.get(), colourPalette::offWhite));
    }
    else if (property == ModelIds::arm && isTrackOf (node, trackList))
    {
        relayout();
    }
    else if (property == ModelIds::value && node.getParent() == knobListNode && knobListNode.indexOf (node) == masterKnob)
    {
        masterTurn.turned (knobs[masterKnob], KnobTurn::transactionName (trackList, ModelIds::gain), [this] (int steps)
                           {
                               gain.forceUpdateOfCachedValue();
                               gain = juce::jlimit (LoopPage::minGainDb, LoopPage::maxGainDb, gain.get() + (float) steps);
                           });
    }
}

void LoopKnobList::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent != trackList || ! child.hasType (ModelIds::TRACK))
        return;

    const auto index = (size_t) juce::jlimit (0, (int) trackKnobs.size(), indexAmongType (trackList, child));
    trackKnobs.insert (trackKnobs.begin() + (long) index, std::make_unique<TrackKnobList> (child, undoManager, knobListNode, clock));
    relayout();
}

void LoopKnobList::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent != trackList || ! child.hasType (ModelIds::TRACK))
        return;

    const auto found = std::find_if (trackKnobs.begin(), trackKnobs.end(), [&] (const auto& t) { return t->getTrack() == child; });
    if (found != trackKnobs.end())
        trackKnobs.erase (found);
    relayout();
}

void LoopKnobList::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    if (parent != trackList)
        return;
    sortByTree (trackKnobs, trackList, [] (const auto& t) { return t->getTrack(); });
}

//==============================================================================
TrackPad::TrackPad (juce::ValueTree trackNode, juce::UndoManager& um)
    : LongPressPad (um),
      track (std::move (trackNode)),
      undoManager (um)
{
    arm.referTo (track, ModelIds::arm, nullptr);
    track.addListener (this);
}

TrackPad::~TrackPad()
{
    detach();
    track.removeListener (this);
}

void TrackPad::updateColour()
{
    arm.forceUpdateOfCachedValue();
    setColour (pad->colour, arm.get() ? colourPalette::blue : colourPalette::navy);
}

void TrackPad::attachToPad (const juce::ValueTree& padNode)
{
    detach();
    pad = std::make_unique<RemotePad> (padNode);
    pad->tree.addListener (this);
    updateColour();
}

void TrackPad::detach()
{
    if (pad != nullptr)
        pad->tree.removeListener (this);
    pad.reset();
    cancelPress();
}

void TrackPad::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (pad == nullptr)
        return;

    if (node == track && property == ModelIds::arm)
    {
        updateColour();
    }
    else if (node == pad->tree && property == ModelIds::down)
    {
        pad->down.forceUpdateOfCachedValue();
        padDownChanged (pad->down.get());
    }
}

void TrackPad::shortPress()
{
    arm.forceUpdateOfCachedValue();
    arm = ! arm.get();
}

void TrackPad::longPress()
{
    detach();

    for (auto clip : track.getChildWithName (ModelIds::CLIP_LIST))
    {
        clip.setProperty (ModelIds::launch, false, nullptr);
        clip.setProperty (ModelIds::launchFromRemote, false, nullptr);
        clip.setProperty (ModelIds::play, false, nullptr);
    }

    // The removal destroys this object: only locals are used for it.
    auto parent = track.getParent();
    auto node = track;
    auto& um = undoManager;
    if (parent.isValid())
        parent.removeChild (node, &um);
}

//==============================================================================
ClipPad::ClipPad (juce::ValueTree clipNode, juce::UndoManager& um)
    : LongPressPad (um),
      clip (std::move (clipNode)),
      undoManager (um)
{
    play.referTo (clip, ModelIds::play, nullptr);
    launch.referTo (clip, ModelIds::launch, nullptr);
    launchFromRemote.referTo (clip, ModelIds::launchFromRemote, nullptr);
    clip.addListener (this);
}

ClipPad::~ClipPad()
{
    detach();
    clip.removeListener (this);
}

void ClipPad::updateColour()
{
    launchFromRemote.forceUpdateOfCachedValue();
    setColour (pad->colour, launchFromRemote.get() ? colourPalette::green : colourPalette::orange);
}

void ClipPad::attachToPad (const juce::ValueTree& padNode)
{
    detach();
    pad = std::make_unique<RemotePad> (padNode);
    pad->tree.addListener (this);
    updateColour();
}

void ClipPad::detach()
{
    if (pad != nullptr)
        pad->tree.removeListener (this);
    pad.reset();
    cancelPress();
}

void ClipPad::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (pad == nullptr)
        return;

    if (node == clip && property == ModelIds::launchFromRemote)
    {
        updateColour();
    }
    else if (node == pad->tree && property == ModelIds::down)
    {
        pad->down.forceUpdateOfCachedValue();
        padDownChanged (pad->down.get());
    }
}

void ClipPad::shortPress()
{
    launchFromRemote.forceUpdateOfCachedValue();
    launchFromRemote = ! launchFromRemote.get();
}

void ClipPad::longPress()
{
    detach();

    clip.setProperty (ModelIds::play, false, nullptr);
    clip.setProperty (ModelIds::launch, false, nullptr);
    clip.setProperty (ModelIds::launchFromRemote, false, nullptr);

    // The removal destroys this object: only locals are used for it.
    auto parent = clip.getParent();
    auto node = clip;
    auto& um = undoManager;
    if (parent.isValid())
        parent.removeChild (node, &um);
}

//==============================================================================
LoopPadList::LoopPadList (juce::ValueTree trackListNode, juce::UndoManager& um, juce::ValueTree padList)
    : trackList (std::move (trackListNode)),
      undoManager (um),
      padListNode (std::move (padList)),
      pads (padListNode)
{
    for (const auto& track : trackList)
        if (track.hasType (ModelIds::TRACK))
            tracks.push_back (makeEntry (track));
    trackList.addListener (this);
}

LoopPadList::~LoopPadList()
{
    trackList.removeListener (this);
}

LoopPadList::TrackEntry LoopPadList::makeEntry (const juce::ValueTree& track)
{
    TrackEntry entry;
    entry.pad = std::make_unique<TrackPad> (track, undoManager);
    for (const auto& clip : track.getChildWithName (ModelIds::CLIP_LIST))
        if (clip.hasType (ModelIds::CLIP))
            entry.clips.push_back (std::make_unique<ClipPad> (clip, undoManager));
    return entry;
}

LoopPadList::TrackEntry* LoopPadList::findTrack (const juce::ValueTree& track)
{
    for (auto& entry : tracks)
        if (entry.pad->getTrack() == track)
            return &entry;
    return nullptr;
}

void LoopPadList::activate()
{
    for (int i = 0; i < pads.size(); ++i)
        setColour (pads[i].colour, black);

    // Detached objects keep no pad: a second object on one PAD would answer its presses too.
    const auto place = [this] (auto& padObject, int k)
    {
        if (k <= LoopPage::lastPad && k < padListNode.getNumChildren())
            padObject.attachToPad (padListNode.getChild (k));
        else
            padObject.detach();
    };

    int k = 0;
    for (auto& entry : tracks)
    {
        place (*entry.pad, k++);
        for (auto& clipPad : entry.clips)
            place (*clipPad, k++);
        k = LoopPage::nextRowStart (k);
    }

    active = true;
}

void LoopPadList::deactivate()
{
    for (auto& entry : tracks)
    {
        entry.pad->detach();
        for (auto& clipPad : entry.clips)
            clipPad->detach();
    }
    active = false;
}

void LoopPadList::relayout()
{
    if (! active)
        return;
    deactivate();
    activate();
}

void LoopPadList::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent == trackList && child.hasType (ModelIds::TRACK))
    {
        const auto index = (size_t) juce::jlimit (0, (int) tracks.size(), indexAmongType (trackList, child));
        tracks.insert (tracks.begin() + (long) index, makeEntry (child));
        relayout();
    }
    else if (child.hasType (ModelIds::CLIP) && parent.hasType (ModelIds::CLIP_LIST))
    {
        if (auto* entry = findTrack (parent.getParent()))
        {
            const auto index = (size_t) juce::jlimit (0, (int) entry->clips.size(), indexAmongType (parent, child));
            entry->clips.insert (entry->clips.begin() + (long) index, std::make_unique<ClipPad> (child, undoManager));
            relayout();
        }
    }
}

void LoopPadList::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent == trackList && child.hasType (ModelIds::TRACK))
    {
        const auto found = std::find_if (tracks.begin(), tracks.end(), [&] (const auto& e) { return e.pad->getTrack() == child; });
        if (found != tracks.end())
            tracks.erase (found);
        relayout();
    }
    else if (child.hasType (ModelIds::CLIP) && parent.hasType (ModelIds::CLIP_LIST))
    {
        if (auto* entry = findTrack (parent.getParent()))
        {
            auto& clips = entry->clips;
            const auto found = std::find_if (clips.begin(), clips.end(), [&] (const auto& c) { return c->getClip() == child; });
            if (found != clips.end())
                clips.erase (found);
            relayout();
        }
    }
}

void LoopPadList::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    if (parent == trackList)
    {
        sortByTree (tracks, trackList, [] (const TrackEntry& e) { return e.pad->getTrack(); });
        relayout();
    }
    else if (parent.hasType (ModelIds::CLIP_LIST))
    {
        if (auto* entry = findTrack (parent.getParent()))
        {
            sortByTree (entry->clips, parent, [] (const auto& c) { return c->getClip(); });
            relayout();
        }
    }
}

//==============================================================================
LoopMenu::LoopMenu (juce::ValueTree root, juce::UndoManager& undoManager, const MillisecondClock& clock)
    : tree (std::move (root)),
      buttonList (tree.getChildWithName (ModelIds::TRACK_LIST),
                  tree.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::BUTTON_LIST)),
      knobList (tree.getChildWithName (ModelIds::TRACK_LIST), undoManager,
                tree.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::KNOB_LIST), clock),
      padList (tree.getChildWithName (ModelIds::TRACK_LIST), undoManager,
               tree.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::PAD_LIST))
{
    menuFromRemote.referTo (tree, ModelIds::menuFromRemote, nullptr);
    tree.addListener (this);
}

LoopMenu::~LoopMenu()
{
    tree.removeListener (this);
}

void LoopMenu::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node != tree || property != ModelIds::menuFromRemote)
        return;

    menuFromRemote.forceUpdateOfCachedValue();
    if (menuFromRemote.get() == LoopPage::page)
    {
        padList.activate();
        buttonList.updateColours();
        knobList.activate();
    }
    else
    {
        padList.deactivate();
        buttonList.deactivate();
        knobList.deactivate();
    }
}
