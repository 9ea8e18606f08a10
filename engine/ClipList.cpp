// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipList.h"

#include "engine/MessageThread.h"
#include "engine/Playhead.h"
#include "engine/Track.h"
#include "model/ModelIds.h"
#include "model/MusicalTime.h"

#include <algorithm>

ClipList::ClipList (juce::ValueTree clipListTree, juce::UndoManager* um, Playhead& ph, Track& owner, ChoreTimer& chores)
    : ValueTreeObjectList<Clip> (std::move (clipListTree)), undoManager (um), playhead (ph), track (owner), takePlayback (ph),
      collection (chores, [this] { collectRetired(); })
{
    quiet = true;
    rebuildObjects();
    quiet = false;

    for (auto& clip : getObjects())
    {
        // A loaded clip that was launched sounds again from the next transport start.
        if (clip->isLaunched() && ! addToPlaying (clip.get()))
        {
            clip->clearLaunch();
            clip->clearRemoteLaunch();
        }
    }

    ownedSnapshot = std::make_unique<Snapshot>();
    for (auto& clip : getObjects())
        ownedSnapshot->push_back (clip.get());
    published.store (ownedSnapshot.get());

    collection.start();
}

ClipList::~ClipList()
{
    playing.clear();
    events.clear();
    retirement.freeAll();
    // No block runs any more: the clips go at once.
    quiet = true;
    freeObjects();
}

//==============================================================================
int ClipList::getNumClips() const noexcept
{
    return (int) currentSnapshot().size();
}

Clip* ClipList::getClip (int index) const noexcept
{
    const auto& snapshot = currentSnapshot();
    return juce::isPositiveAndBelow (index, (int) snapshot.size()) ? snapshot[(size_t) index] : nullptr;
}

Clip* ClipList::getPlaying (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) playing.size()) ? playing[(size_t) index] : nullptr;
}

const ClipEvent* ClipList::getQueued (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) events.size()) ? &events[(size_t) index] : nullptr;
}

bool ClipList::isExclusive() const noexcept
{
    return track.getMode() == TrackMode::exclusiveClips;
}

//==============================================================================
bool ClipList::addEvent (const ClipEvent& event)
{
    const auto current = juce::Thread::getCurrentThreadId();
    const bool onAudioThread = blockThread.load() == current || ! isMessageThread();

    if (onAudioThread)
    {
        addEventFromBlock (event);
        return true;
    }

    // The audio thread applies the event with its cancellations at its next block start.
    if (fifo.push (event))
        return true;

    // No room: without a device the message thread takes the waiting events itself; while one
    // runs, its blocks take them, however late they come, and this one is refused.
    if (standInForAudioThread() && fifo.push (event))
        return true;

    if ((event.type == ClipEvent::Type::launch || event.type == ClipEvent::Type::sceneLaunch) && event.target != nullptr)
    {
        // The audio thread has not run for hundreds of events: a launch that finds no room
        // leaves its clip unlaunched.
        event.target->clearLaunch();
        event.target->clearRemoteLaunch();
    }
    return false;
}

void ClipList::addEventFromBlock (const ClipEvent& event)
{
    // Lost only in a block that begins while the message thread stands in, which only a block
    // outside any device run can.
    if (enterBlock())
        applyEvent (event);
}

void ClipList::takeQueuedEvents()
{
    fifo.drain ([this] (const ClipEvent& event) { applyEvent (event); });
}

void ClipList::applyEvent (const ClipEvent& event)
{
    if (event.target != nullptr && event.target->isRemoved())
        return;

    if (event.type == ClipEvent::Type::launch)
    {
        const bool exclusive = isExclusive();
        events.eraseIf ([&] (const ClipEvent& queued) {
            if (queued.type == ClipEvent::Type::stop && queued.target == event.target)
                return true;
            if (exclusive && queued.type == ClipEvent::Type::launch && queued.target != event.target)
            {
                // Written through the mirror: no stop event follows.
                if (queued.target != nullptr)
                    queued.target->clearLaunch();
                return true;
            }
            return false;
        });
    }
    else if (event.type == ClipEvent::Type::stop)
    {
        events.eraseIf ([&] (const ClipEvent& queued) { return queued.type == ClipEvent::Type::launch && queued.target == event.target; });
    }

    if (events.push_back (event) || event.target == nullptr)
        return;

    // A full queue refuses the event: a refused launch leaves its clip unlaunched, a refused
    // stop leaves it launched.
    if (event.type == ClipEvent::Type::launch || event.type == ClipEvent::Type::sceneLaunch)
    {
        event.target->clearLaunch();
        event.target->clearRemoteLaunch();
    }
    else if (event.type == ClipEvent::Type::stop)
    {
        event.target->getLauncher().setLaunch (true);
    }
}

void ClipList::cancel (bool allClips, const Clip* clip, bool launches, bool stops)
{
    events.eraseIf ([&] (const ClipEvent& queued) {
        if (! allClips && queued.target != clip)
            return false;
        return (launches && queued.type == ClipEvent::Type::launch) || (stops && queued.type == ClipEvent::Type::stop);
    });
}

//==============================================================================
bool ClipList::addToPlaying (Clip* clip)
{
    if (std::find (playing.begin(), playing.end(), clip) != playing.end())
        return true;
    return playing.push_back (clip);
}

void ClipList::removeFromPlaying (Clip* clip)
{
    playing.eraseIf ([clip] (Clip* c) { return c == clip; });
}

void ClipList::dropRemovedClips (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double blockStart)
{
    // What clips dropped while no device ran still owed.
    owedNoteOffs.flush (buffer, midi, blockStart, blockStart);

    playing.eraseIf ([&] (Clip* clip) {
        if (! clip->isRemoved())
            return false;
        // A deleted clip is silenced; its node is left as it is.
        clip->flushHangingNotes (buffer, midi, blockStart, blockStart);
        return true;
    });

    events.eraseIf ([] (const ClipEvent& queued) { return queued.target != nullptr && queued.target->isRemoved(); });
}

void ClipList::renderPlayingClips (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double from, double blockStart, double renderEnd)
{
    auto to = renderEnd;
    if (! events.empty())
    {
        const auto tick = events.front().tick;
        if (from <= tick && tick < to)
            to = tick;
    }

    for (auto* clip : playing)
        clip->render (buffer, midi, from, to, blockStart);
    takePlayback.render (buffer, midi, from, to, blockStart);
}

void ClipList::dispatch (const ClipEvent& event, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double blockStart)
{
    const auto t = event.tick;
    auto* clip = event.target;
    const auto mode = track.getMode();

    switch (event.type)
    {
        case ClipEvent::Type::launch:
        case ClipEvent::Type::sceneLaunch:
        case ClipEvent::Type::sceneStop:
        {
            if (mode == TrackMode::exclusiveClips)
                cancel (true, nullptr, true, true);
            else if (mode == TrackMode::independentClips)
                cancel (false, clip, true, true);

            if (clip == nullptr)
                break;

            if (event.type == ClipEvent::Type::sceneStop)
            {
                clip->stop (buffer, midi, t, blockStart);
                removeFromPlaying (clip);
                break;
            }

            if (mode == TrackMode::exclusiveClips && ! playing.empty())
            {
                auto* current = playing.front();
                current->stop (buffer, midi, t, blockStart);
                removeFromPlaying (current);
            }
            if (mode == TrackMode::exclusiveClips)
                stopTakePlayback (buffer, midi, t, blockStart);

            // A clip launched again while it plays restarts in sync, maybe in another phase:
            // its sounding notes are cut first, on every kind of track.
            if (std::find (playing.begin(), playing.end(), clip) != playing.end())
                clip->flushHangingNotes (buffer, midi, t, blockStart);

            if (! addToPlaying (clip))
            {
                // No room in a full playing set: the clip stays idle.
                clip->clearLaunch();
                clip->clearRemoteLaunch();
                break;
            }
            clip->start (t, true);
            break;
        }

        case ClipEvent::Type::stop:
            events.eraseIf ([clip] (const ClipEvent& queued) { return queued.type == ClipEvent::Type::stop && queued.target == clip; });
            if (clip != nullptr)
            {
                clip->stop (buffer, midi, t, blockStart);
                removeFromPlaying (clip);
            }
            break;

        case ClipEvent::Type::recordStart:
            if (mode == TrackMode::exclusiveClips)
            {
                // The take has the track: the launches still waiting are cancelled, and their
                // clips say so (through the mirrors: no stop event follows).
                for (const auto& queued : events)
                {
                    if ((queued.type == ClipEvent::Type::launch || queued.type == ClipEvent::Type::sceneLaunch) && queued.target != nullptr)
                    {
                        queued.target->clearLaunch();
                        queued.target->clearRemoteLaunch();
                    }
                }
                events.clear();
                if (! playing.empty())
                {
                    auto* current = playing.front();
                    current->stop (buffer, midi, t, blockStart);
                    removeFromPlaying (current);
                }
                stopTakePlayback (buffer, midi, t, blockStart);
            }
            break;

        case ClipEvent::Type::recordEnd:
        {
            // The message thread owns the clip and has put its node into the tree; a full
            // playing set leaves it there stopped.
            if (clip == nullptr || ! addToPlaying (clip))
                break;

            auto v = event.loopEnd;
            if (t < v)
                v -= clip->getLoopLength();
            clip->start (v, false);
            break;
        }

        default:
            break;
    }
}

//==============================================================================
namespace
{
// What the editor, the controller and the scenes asked of a clip: never dropped by the
// transport.
bool isLaunchOrStop (const ClipEvent& event) noexcept
{
    return event.type == ClipEvent::Type::launch || event.type == ClipEvent::Type::stop || event.type == ClipEvent::Type::sceneLaunch
           || event.type == ClipEvent::Type::sceneStop;
}
} // namespace

void ClipList::restartWithTransport (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double s)
{
    // A launch or stop queued before the start keeps the grid point it was given: after a
    // stop that is the new start, tick 0; when recording turns on while the transport runs, a
    // grid point still ahead. Its clip shows it launched, and it comes. A take that started in
    // this same block keeps its start, which frees the exclusive track for the take's clip.
    events.eraseIf ([s] (const ClipEvent& queued) { return queued.type == ClipEvent::Type::recordStart && queued.tick < s; });
    for (auto* clip : playing)
    {
        // Turning recording on restarts the clips while they play; a clip that was not on
        // the loop grid (a take) moves to another phase, where a note still sounding
        // could be struck again: its sounding notes are cut first. A clip that stays in
        // phase keeps them; its note-offs come where they always would.
        if (! clip->getPlayer().keepsPhaseOnSyncedStart (s))
            clip->flushHangingNotes (buffer, midi, s, s);
        clip->start (s, true);
    }
    takePlayback.restartInSync (buffer, midi, s);
}

void ClipList::stopWithTransport (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double s)
{
    // The ticks start again from 0: a launch or stop still waiting happens where one made now
    // would, at the stopped transport's tick 0, so that a launched clip is one that resumes
    // with the transport.
    events.eraseIf ([] (const ClipEvent& queued) { return ! isLaunchOrStop (queued); });
    for (auto& queued : events)
        queued.tick = 0.0;

    for (auto* clip : playing)
    {
        clip->flushHangingNotes (buffer, midi, s, s);
        clip->setNotPlaying();
    }
    // Its clip joins the playing set when it comes, to resume with the transport.
    takePlayback.stop (buffer, midi, s, s, TakePlayback::State::resync);
}

bool ClipList::enterBlock() noexcept
{
    if (hold == BlockHold::none)
        hold = claim.beginBlock() ? BlockHold::held : BlockHold::skipped;
    return hold == BlockHold::held;
}

void ClipList::leaveBlock() noexcept
{
    if (hold == BlockHold::held)
        claim.endBlock();
    hold = BlockHold::none;
}

void ClipList::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The message thread stands in, which it does only while no device runs: this block, run
    // outside any device run, leaves the clips alone.
    if (! enterBlock())
    {
        leaveBlock();
        return;
    }

    blockThread.store (juce::Thread::getCurrentThreadId());
    retirement.beginBlock();

    // The requests first: a launch or stop made before a Stop is then in the queue when this
    // block acts on the Stop, and the transport's state read below is never older than the
    // start or stop taken here. What comes after the take waits for the next block.
    const auto [restart, stop] = takeRequests();

    const auto s = playhead.getWindowStart();
    const auto e = playhead.getWindowEnd();
    const bool isPlaying = playhead.isPlaying();

    dropRemovedClips (buffer, midi, s);
    takeQueuedEvents();

    // Both requests in one block: the transport stopped and started again when it runs now,
    // otherwise it started and stopped again.
    if (stop && isPlaying)
        stopWithTransport (buffer, midi, s);
    if (restart)
        restartWithTransport (buffer, midi, s);
    if (stop && ! isPlaying)
        stopWithTransport (buffer, midi, s);

    // The block renders the ticks whose nearest sample lies in it: everything half a sample
    // earlier than its window. An event on a block edge thus lands on the next block's first
    // sample even when the window's edge has drifted by a rounding error.
    const auto half = MusicalTime::samplesToTicks (0.5, playhead.getTempo());
    // Blocks that follow each other render ranges that meet exactly. The half sample is a
    // different number of ticks after a tempo change; starting from it would leave a gap or
    // an overlap, and the events there would be played never (a note-off, a loop's end) or
    // twice.
    const auto from = isPlaying && s == renderedWindowEnd ? renderedTo : s - half;
    const auto to = e - half;
    renderedWindowEnd = isPlaying ? e : -1.0;
    renderedTo = to;

    startTakes (buffer, midi, s, from);

    if (takeJustEnded)
    {
        takeJustEnded = false;
        // A take that ends with the transport stopped starts with its clip, as clips resume.
        stopTakePlayback (buffer, midi, s, s);
        if (! isPlaying)
            takePlayback.expectInSync (endedTake.serial);
        else
            takePlayback.begin (endedTake);
    }

    // Stable insertion sort by tick: short queue, and no allocation.
    for (size_t i = 1; i < events.size(); ++i)
        for (size_t j = i; j > 0 && events[j].tick < events[j - 1].tick; --j)
            std::swap (events[j], events[j - 1]);

    // An event whose tick already lies behind the block would never be due and would hold
    // back the track's queue: it is due at the block's start.
    if (isPlaying)
        for (auto& event : events)
            event.tick = std::max (event.tick, from);

    if (isPlaying)
        renderPlayingClips (buffer, midi, from, s, to);

    while (! events.empty())
    {
        const auto event = events.front();
        const bool due = isPlaying ? event.tick < to : event.tick <= 0.0;
        if (! due)
            break;

        events.eraseAt (0);
        dispatch (event, buffer, midi, s);

        if (isPlaying)
            renderPlayingClips (buffer, midi, event.tick, s, to);
    }

    retirement.endBlock();
    blockThread.store (nullptr);
    leaveBlock();
}

//==============================================================================
void ClipList::publish()
{
    auto next = std::make_unique<Snapshot>();
    next->reserve ((size_t) size());
    for (auto& clip : getObjects())
        next->push_back (clip.get());

    published.store (next.get());
    auto previous = std::move (ownedSnapshot);
    ownedSnapshot = std::move (next);
    retire (nullptr, std::move (previous));
}

void ClipList::retire (std::unique_ptr<Clip> clip, std::unique_ptr<Snapshot> snapshot)
{
    // A block that begins after this point sees the new state; once it has ended, nothing on
    // the audio thread refers to the old one.
    retirement.retire (std::move (clip), Retirement::Until::nextBlockEnds);
    retirement.retire (std::move (snapshot), Retirement::Until::nextBlockEnds);
}

bool ClipList::isSuitableType (const juce::ValueTree& node) const
{
    return node.hasType (ModelIds::CLIP);
}

std::unique_ptr<Clip> ClipList::createObject (const juce::ValueTree& node)
{
    // A finished take's node adopts the clip that is already playing it.
    if (recordedClip != nullptr && recordedClip->getTree() == node)
        return std::move (recordedClip);
    return std::make_unique<Clip> (node, undoManager, playhead, this);
}

void ClipList::objectAdded (Clip& clip)
{
    if (quiet)
        return;

    const bool isTake = addingRecordedClip == &clip;
    publish();

    // A clip that comes back by undo comes back stopped.
    if (! isTake)
    {
        clip.setNotPlaying();
        clip.clearLaunch();
        clip.clearRemoteLaunch();
    }
}

void ClipList::objectRemoved (std::unique_ptr<Clip>& clip, int)
{
    if (quiet)
        return;

    clip->markRemoved();
    publish();
    retire (std::move (clip), nullptr);
}

bool ClipList::standInForAudioThread()
{
    if (! claim.tryStandIn (playhead.isDeviceRunning()))
        return false;

    // As a block's first steps do; a removed clip's note-offs wait for the next block that runs.
    playing.eraseIf ([this] (Clip* clip) {
        if (! clip->isRemoved())
            return false;
        clip->getPlayer().handOverHangingNotes (owedNoteOffs);
        return true;
    });
    events.eraseIf ([] (const ClipEvent& queued) { return queued.target != nullptr && queued.target->isRemoved(); });
    takeQueuedEvents();
    dropTakesOfRemovedClips();
    claim.endStandIn();

    // Everything retired so far was retired before the audio side let go of it, and no block
    // ran meanwhile: a block that begins from now on sees only what is published.
    retirement.freeAll();
    return true;
}

void ClipList::collectRetired()
{
    retirement.collect();
    if (! retirement.isEmpty() || ! fifo.isEmpty() || ! takeFifo.isEmpty())
        standInForAudioThread();
}
