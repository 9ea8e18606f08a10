// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/BlockClaim.h"
#include "engine/Clip.h"
#include "engine/FixedList.h"
#include "engine/TakePlayback.h"
#include "engine/TimedEvent.h"
#include "engine/TransportRequests.h"
#include "model/ChoreTimer.h"
#include "model/HandOver.h"
#include "model/ValueTreeObjectList.h"
#include "model/ProcessorBase.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class Playhead;
class Track;

enum class ClipEventType
{
    launch,
    stop,
    sceneLaunch,
    sceneStop,
    recordStart,
    recordEnd
};

// A timed entry of a track's launch queue. The target is the clip concerned; for recordEnd the
// clip that the recorder made of the recording, owned by the list from the moment it was
// handed over.
struct ClipEvent : TimedEvent<ClipEventType, Clip>
{
    // recordEnd only: the recording's loop end (recording start + loop length), and the
    // number of the take that the recorder gave it.
    double loopEnd = 0.0;
    int take = 0;
};

// The clip engine of one track: one Clip per CLIP child, the track's launch queue, the
// playing set, and the rendering of the playing clips into the track's MIDI.
//
// Hand-overs between the message thread and the audio thread:
// - the message thread owns the clips and publishes the list of them as an immutable
//   snapshot; a replaced snapshot and a removed clip are deleted on the message thread only
//   after a whole block has begun and ended since, so the audio thread never sees them freed;
// - a removed clip is flagged (Clip::markRemoved) and each block drops every reference to a
//   flagged clip, so several removals within one block all arrive, each found by its node;
// - events queued on the message thread travel through a wait-free FIFO; the audio thread
//   applies each one with its cancellations as one step at the next block start. Events
//   queued from inside the block (recorder, scene player) are applied at once;
// - the transport's start and stop are taken first in a block, before the queued events and
//   before the block reads whether the transport plays, so that what was queued before a
//   Stop is in the queue when the block acts on the Stop;
// - a finished take plays on the audio thread from the block in which it ends (TakePlayback),
//   in phase from its loop end; its clip joins the owned clips and the tree on the message
//   thread and travels to the audio thread through a FIFO of its own, which no queue
//   clearing touches, and takes over the take's place and sounding notes there;
// - the queue and the playing set belong to the audio thread and have fixed room: an event
//   or clip that finds them full is refused, and a refused launch clears its clip's launch
//   flags, so that the model never shows a launch that will not come.
// While no device runs the engine (and only then: blocks that come late still come), the message
// thread stands in for the audio thread (BlockClaim): it takes the waiting events, drops the
// removed clips from the playing set, the queue and the takes, keeps their sounding notes' note-offs
// for the next block that runs, and then frees what was retired, so that nothing is lost or piles
// up.
class ClipList : public ProcessorBase,
                 public ValueTreeObjectList<Clip>,
                 public TransportRequests
{
public:
    ClipList (juce::ValueTree clipListTree, juce::UndoManager* undoManager, Playhead& playhead, Track& track, ChoreTimer& chores);
    ~ClipList() override;

    // Audio thread, once per block.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    // Message thread (launchers, snapshot entries) or the audio thread from inside this list's
    // block or another stage of the same block (recorder, scene player). False when the event
    // found no room on its way to the audio thread; a launch refused so has cleared its clip's
    // launch flags.
    bool addEvent (const ClipEvent& event);
    // The audio thread from a stage of the block before this list's own (recorder, scene
    // player): applied to the queue at once, and the list's audio side is held from here to
    // the end of this list's block. Asks no thread questions, which would lock.
    void addEventFromBlock (const ClipEvent& event);

    // Message thread: a finished take's clip, its node not yet in the tree. The list owns it,
    // appends its node to CLIP_LIST as one undoable step and starts it on the audio thread,
    // in the phase in which it was played: its tick 0 at loopEnd, one loop earlier when the
    // take ended (endTick) before it.
    void addRecordedClip (std::unique_ptr<Clip> clip, double endTick, double loopEnd, int take = 0);

    // Message thread, before a take can end (the recorder's arm): the room the audio thread
    // quantises a take in, made once.
    void prepareForTakes() { takePlayback.prepare(); }
    // Audio thread, from the recorder's block before this list's own: a take ended. It plays
    // from this list's block on, until its clip (the same take number) comes.
    void takeEnded (const TakeEnd& take);

    // Room of the launch queue and of the playing set.
    static constexpr int maxQueued = 256;
    static constexpr int maxPlaying = 256;

    // Message thread, every chore tick (10 ms): frees the retired clips and snapshots that no
    // block can hold any more, and stands in for the audio thread while no block runs.
    void collectRetired();

    Track& getTrack() const noexcept { return track; }
    // Either thread: the clips as last published, in CLIP_LIST order. A clip pointer stays
    // valid on the audio thread until the end of the block in which it was read.
    int getNumClips() const noexcept;
    Clip* getClip (int index) const noexcept;

    // Audio thread (or the message thread while no block runs).
    int getNumPlaying() const noexcept { return (int) playing.size(); }
    Clip* getPlaying (int index) const noexcept;
    int getNumQueued() const noexcept { return (int) events.size(); }
    const ClipEvent* getQueued (int index) const noexcept;

private:
    using Snapshot = std::vector<Clip*>;

    // Audio thread.
    void applyEvent (const ClipEvent& event);
    void renderPlayingClips (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double from, double blockStart, double renderEnd);
    void restartWithTransport (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double blockStart);
    void stopWithTransport (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double blockStart);
    void dispatch (const ClipEvent& event, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double blockStart);
    void dropRemovedClips (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double blockStart);
    void takeQueuedEvents();
    void cancel (bool allClips, const Clip* clip, bool launches, bool stops);
    bool addToPlaying (Clip* clip);
    void startTakes (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double blockStart, double from);
    void stopTakePlayback (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double tick, double blockStart);
    void removeFromPlaying (Clip* clip);
    bool isExclusive() const noexcept;
    bool enterBlock() noexcept;
    void leaveBlock() noexcept;

    // Message thread: does the audio side's work of a block (but renders nothing) while no
    // device runs the engine. False while one does, or a block runs.
    bool standInForAudioThread();
    void dropTakesOfRemovedClips();

    // Message thread: the object list's hooks; each change is published to the audio thread.
    bool isSuitableType (const juce::ValueTree& node) const override;
    std::unique_ptr<Clip> createObject (const juce::ValueTree& node) override;
    juce::ValueTree nodeOf (const Clip& clip) const override { return clip.getTree(); }
    void objectAdded (Clip& clip) override;
    void objectRemoved (std::unique_ptr<Clip>& clip, int formerIndex) override;
    void objectOrderChanged() override { publish(); }

    // Message thread.
    void publish();
    void retire (std::unique_ptr<Clip> clip, std::unique_ptr<Snapshot> snapshot);
    const Snapshot& currentSnapshot() const noexcept { return *published.load(); }

    juce::UndoManager* undoManager;
    Playhead& playhead;
    Track& track;

    // Message thread only: a finished take's clip between addRecordedClip and the arrival of
    // its node, which adopts it instead of making a new clip.
    std::unique_ptr<Clip> recordedClip;
    Clip* addingRecordedClip = nullptr;
    // Message thread only: set while the constructor and the destructor make or free every
    // clip with no block running; nothing is published per clip then.
    bool quiet = false;
    // Written by the message thread (publish), read by both threads.
    std::atomic<Snapshot*> published;
    std::unique_ptr<Snapshot> ownedSnapshot;

    // Removed clips and replaced snapshots, freed once a block begun after their removal has
    // ended (the audio side keeps clips between blocks) or when the message thread stands in.
    // Its block bracket is the audio thread's; retire and collect are the message thread's.
    Retirement retirement;

    // Taken by the audio thread from its first touch of the audio side in a block to the end of
    // this list's block, or by the message thread standing in for it.
    BlockClaim claim;
    // Audio thread only: whether this block holds the claim, or found the message thread
    // standing in and leaves the audio side alone until the block's end.
    enum class BlockHold
    {
        none,
        held,
        skipped
    };
    BlockHold hold = BlockHold::none;

    // The thread inside processBlock, for events queued from within the block; written and
    // cleared by the audio thread, read by callers of addEvent.
    std::atomic<juce::Thread::ThreadID> blockThread { nullptr };

    // Written by the message thread, read by the audio thread (single producer, single consumer).
    SpscFifo<ClipEvent, 512> fifo;

    // Written by the message thread (addRecordedClip), read by the audio thread: the
    // recordEnd events of finished takes, whose clips the message thread already owns.
    SpscFifo<ClipEvent, 16> takeFifo;

    // Audio thread only (the constructor fills the playing set before any block).
    FixedList<ClipEvent, (size_t) maxQueued> events;
    FixedList<Clip*, (size_t) maxPlaying> playing;
    // The note-offs that removed clips still owed when the message thread dropped them, sent at
    // the start of the next block.
    HangingNotes owedNoteOffs { playhead };
    // Audio thread only: a take that ended in this block's recorder stage, played from this
    // list's block on (its events stay the recorder's, untouched until its next take ends),
    // and the playing of the take until its clip comes.
    TakeEnd endedTake;
    bool takeJustEnded = false;
    TakePlayback takePlayback;
    // Where the last block's rendering ended, and that block's window end.
    double renderedTo = 0.0;
    double renderedWindowEnd = -1.0;

    // Message thread.
    ChoreTimer::Chore collection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipList)
};
