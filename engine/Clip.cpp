// SPDX-License-Identifier: GPL-3.0-or-later
#include "Clip.h"

#include "engine/ClipList.h"
#include "model/ModelIds.h"

// Members are built in declaration order, so the launcher exists before the player that takes it;
// the snapshot entries read the tree's CLIP_SNAP_LIST child.
Clip::Clip (juce::ValueTree clipTree, juce::UndoManager*, Playhead& playhead, ClipList* owner)
    : tree (std::move (clipTree)),
      launcher (tree, playhead, *this),
      player (tree, playhead, launcher),
      snaps (tree.getChildWithName (ModelIds::CLIP_SNAP_LIST), playhead),
      clipList (owner)
{
    // Scene snapshot entries queue their scene events on this clip's list.
    snaps.queueSceneEvent = [this] (bool sceneLaunch, double tick, bool fromBlock) {
        // A clip built without a list drops its scene events.
        if (clipList == nullptr)
            return;
        const ClipEvent event { { sceneLaunch ? ClipEvent::Type::sceneLaunch : ClipEvent::Type::sceneStop, tick, this } };
        // Events raised inside a block take the block path, which applies them at once; others go
        // through addEvent, which picks the thread's route itself.
        if (fromBlock)
            clipList->addEventFromBlock (event);
        else
            clipList->addEvent (event);
    };
}

Clip::~Clip()
{
    // The callback captures this, so it is cleared before the members are torn down.
    snaps.queueSceneEvent = nullptr;
}

// Each audio-thread call forwards unchanged to the player.
void Clip::flushHangingNotes (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double tick, double blockStart)
{
    player.flushHangingNotes (buffer, midi, tick, blockStart);
}

void Clip::stop (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double tick, double blockStart)
{
    player.stop (buffer, midi, tick, blockStart);
}

void Clip::render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double from, double to, double blockStart)
{
    player.render (buffer, midi, from, to, blockStart);
}

void Clip::start (double tick, bool sync)
{
    player.start (tick, sync);
}
