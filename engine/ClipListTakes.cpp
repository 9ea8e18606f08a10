// SPDX-License-Identifier: GPL-3.0-or-later
// The clip list's takes: a take plays on from its loop end as soon as it ends, and its clip
// takes over when the message thread has built it.
#include "ClipList.h"

#include "engine/MessageThread.h"
#include "engine/Playhead.h"
#include "engine/Track.h"
#include "model/ModelIds.h"
#include "model/MusicalTime.h"

#include <algorithm>

void ClipList::startTakes (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double blockStart, double from)
{
    // Apart from the launch queue, which the transport's start and stop rearrange and a
    // recording's start empties: a take must survive them all.
    const bool isPlaying = playhead.isPlaying();
    takeFifo.drain ([&] (ClipEvent event) {
        // The clip of the take that plays here takes over its place and its sounding notes;
        // one stopped meanwhile as a playing clip would have been comes stopped.
        const bool ownTake = takePlayback.getState() != TakePlayback::State::none && takePlayback.getSerial() == event.take;
        // The transport stopped since the take ended: its phase went with it. While stopped,
        // its clip joins the playing clips to resume with them; once the transport runs
        // again, it starts on the loop grid as they did.
        const bool resync = ownTake && takePlayback.getState() == TakePlayback::State::resync;
        if (resync && isPlaying && event.target != nullptr && ! event.target->isRemoved())
        {
            takePlayback.clear();
            if (addToPlaying (event.target))
                event.target->start (blockStart, true);
            return;
        }
        if (ownTake && ! resync && event.target != nullptr && ! event.target->isRemoved())
        {
            auto* clip = event.target;
            if (takePlayback.getState() == TakePlayback::State::playing && addToPlaying (clip))
            {
                clip->getPlayer().continueFrom (takePlayback.getStartTick(), takePlayback.getOffset(), takePlayback.getSyncTicks(),
                                                takePlayback.getHangingNotes());
            }
            else
            {
                takePlayback.stop (buffer, midi, from, blockStart, TakePlayback::State::none);
                clip->clearLaunch();
                clip->clearRemoteLaunch();
            }
            takePlayback.clear();
            return;
        }

        if (ownTake)
        {
            takePlayback.stop (buffer, midi, from, blockStart, TakePlayback::State::none);
            takePlayback.clear();
        }
        // Undone before it could start: it stays out, and so does what it played.
        if (event.target == nullptr || event.target->isRemoved())
            return;
        // Ended with the transport stopped: placed as if at the stopped list's tick 0.
        if (! isPlaying)
            event.tick = 0.0;
        dispatch (event, buffer, midi, blockStart);

        // A take that found no room to play on its own comes only now, one or more blocks
        // after it ended: its loop goes on in phase from its end, or from its loop end when
        // it ended later, and what fell due since is played late rather than lost.
        if (isPlaying && std::find (playing.begin(), playing.end(), event.target) != playing.end())
            event.target->getPlayer().catchUp (buffer, midi, std::min (event.tick, event.loopEnd), from, blockStart);
    });
}

void ClipList::stopTakePlayback (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double tick, double blockStart)
{
    takePlayback.stop (buffer, midi, tick, blockStart, TakePlayback::State::cancelled);
}

void ClipList::takeEnded (const TakeEnd& take)
{
    // Lost only in a block that begins while the message thread stands in, which happens only
    // when no block has run for a while: the clip then starts when it comes.
    if (! enterBlock())
        return;
    endedTake = take;
    takeJustEnded = true;
}

void ClipList::addRecordedClip (std::unique_ptr<Clip> clip, double endTick, double loopEnd, int take)
{
    if (clip == nullptr)
        return;

    auto* added = clip.get();
    auto node = added->getTree();
    recordedClip = std::move (clip);
    addingRecordedClip = added;

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    parent.appendChild (node, undoManager);
    addingRecordedClip = nullptr;
    // A take's node is a CLIP: its node adopted the clip.
    jassert (recordedClip == nullptr);
    if (recordedClip != nullptr)
    {
        recordedClip.reset();
        return;
    }
    added->getLauncher().resetLaunchedScenes();

    ClipEvent event;
    event.type = ClipEvent::Type::recordEnd;
    event.tick = endTick;
    event.target = added;
    event.loopEnd = loopEnd;
    event.take = take;

    if (! takeFifo.push (event))
    {
        // The audio thread has not run since many takes ended: this one stays in the list,
        // stopped.
        added->clearLaunch();
        added->clearRemoteLaunch();
    }
}

void ClipList::dropTakesOfRemovedClips()
{
    // The takes that stay wait for the next block, in their order; only this thread adds takes.
    FixedList<ClipEvent, 16> kept;
    takeFifo.drain ([&] (const ClipEvent& event) {
        if (event.target != nullptr && ! event.target->isRemoved())
            kept.push_back (event);
    });
    for (const auto& event : kept)
        takeFifo.push (event);
}
