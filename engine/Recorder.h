// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Clip.h"
#include "engine/TakePlayback.h"
#include "model/AudioPropertyWrapper.h"
#include "model/ChoreTimer.h"
#include "model/ElementModels.h"
#include "model/ProcessorBase.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cfloat>
#include <memory>
#include <vector>

class ClipList;
class Playhead;

// Records a track's incoming MIDI into a new loop. Armed when the transport's record turns
// on, it captures the track's input from a start tick to an end tick, chooses the loop length
// and the loop's phase, and hands the finished take both to its clip list on the audio thread,
// which plays it on in phase from that block, and to the message thread, where the clip list
// collects it as a clip (createClip) that takes over what plays.
//
// The audio thread never allocates here: the take is captured into buffers reserved at
// construction, and the clip, its trees and its objects are built on the message thread.
class Recorder : public ProcessorBase
{
public:
    // An unset tick.
    static constexpr double unset = DBL_MAX;
    // Events kept per take; later events of a longer take are dropped.
    static constexpr int maxEvents = TakeEvent::maxPerTake;

    Recorder (juce::ValueTree recorderTree, juce::UndoManager* undoManager, Playhead& playhead, ClipList& clipList, ChoreTimer& chores);
    ~Recorder() override;

    // Message thread, called by the playhead for each armed track when PLAYHEAD record turns
    // on. Ignored while an earlier take has not ended yet; a finished take not yet collected
    // goes to the clip list first.
    void arm();
    // Message thread, called by the playhead when PLAYHEAD record turns off: the take ends at
    // the window end, at the latest.
    void stop();
    // Message thread, called by the playhead when the transport stops: as stop(), and the take
    // ends in the next block even though the stopped transport's window never reaches its end.
    void stopWithTransport();

    // Audio thread: reads the track's input, leaves the buffers unchanged.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    // A finished take built into its clip. The clip's node is not in the tree yet.
    struct RecordedClip
    {
        std::unique_ptr<Clip> clip;
        // Where the clip's tick 0 lies, so that it loops on in the phase in which it was
        // played: the loop end, one loop length earlier when the take ended before it.
        double startTicks = 0.0;
        // The tick at which the take ended.
        double endTicks = 0.0;
        // The take's start plus its loop length.
        double loopEnd = 0.0;
        // The take's number, which the clip list's playback of the take carries too.
        int take = 0;
    };

    // Message thread: the take that ended since the last call, built into its clip; an empty
    // clip when there is none.
    RecordedClip createClip();
    bool hasRecordedClip() const noexcept { return takeReady.load (std::memory_order_acquire); }

    // Either thread.
    bool isRecording() const noexcept { return record.get(); }
    bool isWaitingForFirstNoteOn() const noexcept { return waitForFirstNoteOn.get(); }
    // Armed, waiting, or recording: from arm() to the block in which the take ends.
    bool isBusy() const noexcept { return busy.load(); }
    double getStartTick() const noexcept { return startTick.load(); }
    double getEndTick() const noexcept { return endTick.load(); }
    double getLength() const noexcept { return length.load(); }

    // The stop-by-hand length: the smallest power-of-two number of bars that holds the take,
    // or one step shorter when the take was stopped less than half a bar after it with
    // nothing played after it. d is the take's duration, last its last event's time.
    static double computeLoopLength (double bar, double d, double last);

    // The loop position of the bar line nearest after the start in the take's phase; a
    // reference clip (loop length > 0) moves it onto that clip's loop.
    static double computeSyncOffset (double bar, double start, double length, double referenceLoopLength, double referenceSyncTicks);

    // Where a take's clip has its tick 0 so that it loops on in the phase in which it was
    // played: the loop end, or one loop earlier when the take ended before its loop end.
    static double clipStartFor (double loopEnd, double loopLength, double endTick) noexcept
    {
        return endTick < loopEnd ? loopEnd - loopLength : loopEnd;
    }

    // MIDI channel n is stored as channel n + 7; channels 10 to 16 wrap round to 1 to 7, so
    // every channel stays a valid one and distinct channels stay distinct.
    static juce::uint8 shiftedStatus (juce::uint8 status) noexcept;

private:
    // Message thread, every chore tick (10 ms), and before a new take: the finished take, if
    // any, becomes its clip and goes to the clip list, which starts it in phase at its next
    // block.
    void deliverTake();

    using Event = TakeEvent;

    // Audio thread: the steps of a block.
    void waitForStart (const juce::MidiBuffer& midi, double windowStart);
    void capture (const juce::MidiBuffer& midi, double windowStart);
    void end();
    void append (const juce::uint8* data, int size, double tick) noexcept;
    void addEndNoteOffs (double at) noexcept;
    void shiftChannels() noexcept;
    double barLength() const noexcept;
    double tickOf (int samplePosition, double windowStart) const noexcept;

    juce::ValueTree tree;
    // Set by the audio thread (start, end) and the message thread (arm), read by both.
    AudioPropertyWrapper<bool> record;
    AudioPropertyWrapper<bool> waitForFirstNoteOn;
    // Message thread only.
    juce::CachedValue<int> startMode;
    juce::CachedValue<int> stopMode;
    juce::CachedValue<int> startQuantization;
    juce::CachedValue<int> stopQuantization;
    juce::CachedValue<int> lenghtQuantization;
    juce::UndoManager* undoManager;
    Playhead& playhead;
    ClipList& clipList;

    // The time signature current at arm(), on a node of the recorder's own. Written by the
    // message thread while the recorder is idle, read by the audio thread (atomic values).
    TimeSig timeSig;

    // Written by the message thread (arm, stop) and the audio thread (first note, fixed-length
    // end, reset at the end), read by both. stop() writes the length before the end tick, and
    // arm() writes the start last, so the audio thread never sees an end without its length.
    std::atomic<double> startTick { unset };
    std::atomic<double> endTick { unset };
    std::atomic<double> length { unset };
    // Written by the message thread (arm) while idle, cleared by the audio thread at the start.
    std::atomic<bool> fixedLength { false };
    // Raised by the message thread (arm), cleared by the audio thread once the take has ended.
    std::atomic<bool> busy { false };
    // Raised by the message thread (transport stop), cleared by the audio thread.
    std::atomic<bool> endRequested { false };
    // Written by the audio thread at every captured event, read by the message thread (stop):
    // the time of the take's last event, 0 when none.
    std::atomic<double> lastEventTick { 0.0 };

    // Audio thread only: the take being captured, reserved for maxEvents and a closing
    // note-off for each of them.
    std::vector<Event> events;
    int numEvents = 0;
    bool started = false;
    // What the take needs of the longest clip playing at its first note, copied then.
    double referenceLoopLength = 0.0; // 0: no reference
    double referenceSyncTicks = 0.0;
    // Audio thread only: counts the takes that ended with a clip.
    int takesEnded = 0;
    // How a new clip's QUANTIZER adjusts its notes, besides the track list's grid. Written by
    // the message thread (arm) while idle, read by the audio thread when the take ends.
    Quantizer::Settings clipQuantizer;

    // The finished take. The audio thread fills it and raises takeReady (release) only while
    // takeReady is false; the message thread reads it after takeReady (acquire) and clears
    // takeReady when done. Swapped with events, so neither side allocates.
    std::vector<Event> take;
    int takeNumEvents = 0;
    int takeSerial = 0;
    int takeQuantization = 0;
    double takeLoopLength = 0.0;
    double takeSyncOffset = 0.0;
    double takeLoopEnd = 0.0;
    double takeEndTick = 0.0;
    std::atomic<bool> takeReady { false };

    // Message thread. Registered before the clip list's chore (the track builds the recorder
    // first); the clip list frees what a delivery replaced only by its block counters, so the
    // order within a tick changes nothing.
    ChoreTimer::Chore delivery;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Recorder)
};
