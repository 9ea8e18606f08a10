// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AtomicWrapper.h"
#include "model/AudioPropertyWrapper.h"
#include "model/ElementModels.h"
#include "model/MusicalTime.h"
#include "model/ProcessorBase.h"

#include <atomic>
#include <cstdint>

class TrackList;
class SceneList;

// The engine's transport. It keeps the musical position in ticks, sets for every audio block
// the tick span [window start, window end) that the engine renders in the next block, starts
// and stops the clip lists, the scene list and the recorders when PLAYHEAD play and record
// change, sends MIDI start, stop and clock, and tells hosted plugins where they are.
//
// The root processor runs it last in each block, so every other stage of a block sees the
// window that the previous block set. Every other engine class reads its atomics.
class Playhead : public ProcessorBase,
                 public juce::AudioPlayHead,
                 public juce::ValueTree::Listener
{
public:
    // Stores the two pointers only: the root processor constructs the track list and the
    // scene list after the playhead.
    Playhead (juce::ValueTree playheadTree, TrackList* trackList, SceneList* sceneList);
    ~Playhead() override;

    // Message thread: PLAYHEAD sampleRate becomes the device's rate.
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;

    // Audio thread, first stage of the root chain: sizes the window that this block renders
    // from this block's own number of samples (the previous block could only guess it).
    void beginBlock (int numSamples) noexcept;

    // Audio thread, last stage of the root chain: advances the window and adds MIDI start,
    // stop and clock to the block's MIDI. The audio is left untouched.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    // Audio thread (hosted plugins): the position of the block being rendered.
    juce::Optional<juce::AudioPlayHead::PositionInfo> getPosition() const override;

    // Message thread: the play and record transitions.
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;

    // Lock-free reads for every thread.
    double getWindowStart() const noexcept { return windowStart.load(); }
    double getWindowEnd() const noexcept { return windowEnd.load(); }
    bool isPlaying() const noexcept { return play.get(); }
    double getSampleRate() const noexcept { return sampleRate.get(); }
    const TimeSig& getTimeSig() const noexcept { return timeSig; }
    // The tempo that every musical-time conversion of the engine is given.
    const MusicalTime::Tempo& getTempo() const noexcept { return tempo; }
    bool isRecording() const noexcept { return record.get(); }

    // Audio thread, called by the recorders.
    void recordingStarted() noexcept;
    void recordingFinished() noexcept;
    void setWaitForFirstNoteOn() noexcept { waitForFirstNoteOn.set (true); }
    void clearWaitForFirstNoteOn() noexcept { waitForFirstNoteOn.set (false); }

    // Message thread, called by the track list.
    void setRecordEnable (bool shouldBeEnabled);

    // Called by the root processor, whose prepare and release bracket every run of the audio
    // device: blocks come only in between.
    void setDeviceRunning (bool isRunning) noexcept { deviceRunning.store (isRunning); }
    // Either thread. While it is false, no block runs, and the message thread stands in for the
    // audio side of the clip and scene lists (engine/BlockClaim.h).
    bool isDeviceRunning() const noexcept { return deviceRunning.load(); }

private:
    // Message thread: the transport's requests to every clip list and the scene list.
    void raiseRestartRequests();
    void raiseStopRequests();

    // Audio thread: the counts below at the rate now in force, and the window published.
    std::int64_t unitsPerSample (const MusicalTime::Rate& rate) noexcept;
    double toTicks (std::int64_t units) const noexcept;
    void publishWindow (std::uint32_t stopsBefore) noexcept;

    juce::ValueTree tree;
    // Written by the message thread (tree), read by every thread.
    juce::CachedValue<AtomicWrapper<int>> bpm;
    juce::CachedValue<AtomicWrapper<bool>> play;
    // Set by the message thread (transitions) and the audio thread (recorders).
    AudioPropertyWrapper<bool> record;
    AudioPropertyWrapper<bool> waitForFirstNoteOn;
    juce::CachedValue<bool> recordEnable;
    // Written by the message thread (prepareToPlay), read by every thread.
    juce::CachedValue<AtomicWrapper<double>> sampleRate;
    // Set by the audio thread (block advance) and the message thread (stop resets it).
    AudioPropertyWrapper<double> ticks;
    AudioPropertyWrapper<double> ticksFreerun;
    TimeSig timeSig;
    MusicalTime::Tempo tempo { bpm, sampleRate, timeSig };

    // Written by the audio thread (block advance) and the message thread (stop resets it to
    // [0, 0)); read by every engine class.
    std::atomic<double> windowStart { 0.0 };
    std::atomic<double> windowEnd { 0.0 };
    // Counted up by the message thread at every stop, read by the audio thread: a block
    // advance that overlapped a stop clears the window again instead of leaving it behind,
    // and the next block counts from 0.
    std::atomic<std::uint32_t> stopCount { 0 };
    // Counted up by the message thread at every start, read by the audio thread: the
    // free-running count starts again from 0.
    std::atomic<std::uint32_t> startCount { 0 };
    // Written by the root processor's prepare and release, read by the message thread.
    std::atomic<bool> deviceRunning { false };

    // Audio thread only.
    int activeRecorders = 0;
    bool wasPlaying = false;
    std::uint32_t stopsSeen = 0;
    std::uint32_t startsSeen = 0;
    // Positions are whole numbers of units of 1 / (16 x countRate) tick, where countRate is
    // the sample rate in whole samples per second: a sample then lasts bpm x 1024 /
    // denominator units exactly, for every tempo and time signature. Counted, never summed
    // from doubles, so that a window edge, a clock count or a grid point that falls on a whole
    // tick is exactly that tick, after any number of blocks.
    double countRate = 0.0;
    std::int64_t startUnits = 0, endUnits = 0;
    std::int64_t freerunUnits = 0;
    std::int64_t previousClockUnits = 0, clockUnits = 0;

    // Not owned; built after the playhead by the root processor.
    TrackList* trackList;
    SceneList* sceneList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Playhead)
};
