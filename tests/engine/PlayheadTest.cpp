// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EngineTestSupport.h"
#include "engine/Playhead.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// One MIDI message taken from a block, its first byte and its sample offset; the equality lets
// whole blocks be compared as vectors of these.
struct SentEvent
{
    juce::uint8 status;
    int sample;
    bool operator== (const SentEvent& o) const { return status == o.status && sample == o.sample; }
};

// Prints the status byte in hex and the offset in decimal, e.g. {f8 @500}, so a failed comparison
// reads as MIDI bytes; std::dec puts the stream back before the offset.
std::ostream& operator<< (std::ostream& os, const SentEvent& e)
{
    return os << "{" << std::hex << (int) e.status << std::dec << " @" << e.sample << "}";
}

// The MIDI real-time status bytes for start, stop and timing clock.
constexpr juce::uint8 midiStart = 0xfa, midiStop = 0xfc, midiClock = 0xf8;

// Owns a playhead tree from the model defaults and the Playhead bound to it; tree is declared
// before playhead, so it is built first and can be handed to the Playhead constructor.
struct PlayheadRig
{
    // Tempo and meter go into the tree before prepareToPlay, so the first block already uses them;
    // 512 is only the prepared size, and block() may pass larger buffers such as 4800 samples.
    PlayheadRig (int bpm = 120, int numerator = 4, int denominator = 4, double sampleRate = 48000.0)
    {
        tree.setProperty (ModelIds::bpm, bpm, nullptr);
        auto sig = tree.getChildWithName (ModelIds::TIME_SIG);
        sig.setProperty (ModelIds::numerator, numerator, nullptr);
        sig.setProperty (ModelIds::denominator, denominator, nullptr);
        playhead.prepareToPlay (sampleRate, 512);
    }

    // Runs one block of silent stereo audio with an empty MIDI buffer through processBlock and
    // returns what the playhead wrote, in buffer order.
    std::vector<SentEvent> block (int numSamples)
    {
        juce::AudioBuffer<float> audio (2, numSamples);
        audio.clear();
        juce::MidiBuffer midi;
        playhead.processBlock (audio, midi);
        std::vector<SentEvent> events;
        for (const auto m : midi)
            events.push_back ({ m.data[0], m.samplePosition });
        return events;
    }

    // Runs blocks and returns, per block, the clock offsets it carried.
    std::vector<std::vector<int>> clocks (int numBlocks, int numSamples)
    {
        std::vector<std::vector<int>> result;
        for (int i = 0; i < numBlocks; ++i)
        {
            std::vector<int> offsets;
            for (const auto& e : block (numSamples))
                if (e.status == midiClock)
                    offsets.push_back (e.sample);
            // A block without clocks still pushes an empty vector, so the result keeps exactly one
            // entry per block.
            result.push_back (offsets);
        }
        return result;
    }

    // Written without an undo manager; the playhead reacts to the property change at once, as the
    // stop test shows by reading an empty window before any block.
    void setPlay (bool shouldPlay) { tree.setProperty (ModelIds::play, shouldPlay, nullptr); }

    juce::ValueTree tree { ModelDefaults::createPlayhead() };
    Playhead playhead { tree, nullptr, nullptr };
};
} // namespace

TEST (Playhead, PrepareWritesTheDeviceRate)
{
    PlayheadRig f (120, 4, 4, 44100.0);
    EXPECT_EQ ((double) f.tree[ModelIds::sampleRate], 44100.0);
    EXPECT_EQ (f.playhead.getSampleRate(), 44100.0);
}

TEST (Playhead, BlockLengthFollowsTempoMeterRateAndBlockSize)
{
    struct Case { int bpm, numerator, denominator; double rate; int samples; double ticks; };
    // Ticks per block are samples / rate × bpm / 60 × 960 × 4 / denominator. Example: 480 samples
    // at 48000 is 0.01 s, and 120 quarter beats a minute is 1920 ticks a second, giving 19.2. In
    // 3/2 a beat is a half note, so 38.4. Zero samples leave an empty window.
    const Case cases[] = {
        { 120, 4, 4, 48000.0, 480, 19.2 },
        { 120, 4, 4, 48000.0, 500, 20.0 },
        { 60, 4, 4, 44100.0, 441, 9.6 },
        { 120, 6, 8, 48000.0, 480, 9.6 }, // a beat is an eighth: ticks stay 960 per quarter
        { 120, 3, 2, 48000.0, 480, 38.4 },
        { 300, 4, 1, 48000.0, 4800, 1920.0 },
        { 120, 4, 4, 48000.0, 0, 0.0 },
    };
    for (const auto& c : cases)
    {
        PlayheadRig f (c.bpm, c.numerator, c.denominator, c.rate);
        f.setPlay (true);
        // The first block after the start opens its window at 0; the second starts where the first
        // ended, so the windows are contiguous.
        f.block (c.samples);
        EXPECT_NEAR (f.playhead.getWindowStart(), 0.0, 1e-9) << c.bpm << " " << c.samples;
        EXPECT_NEAR (f.playhead.getWindowEnd(), c.ticks, 1e-9) << c.bpm << " " << c.samples;
        f.block (c.samples);
        EXPECT_NEAR (f.playhead.getWindowStart(), c.ticks, 1e-9);
        EXPECT_NEAR (f.playhead.getWindowEnd(), 2 * c.ticks, 1e-9);
    }
}

// A clock falls on each multiple of 40 ticks in the window (start, end], at offset (tick − start)
// / ticks per block × samples. Example: the third 480-sample block spans 38.4 to 57.6 ticks, and
// tick 40 lies 1.6 ticks in, so 1.6 / 19.2 × 480 = 40.
TEST (Playhead, ClockFallsOnEveryFortiethTickAtItsSampleOffset)
{
    struct Case
    {
        const char* label;
        int bpm, denominator, samples, blocks;
        std::vector<std::vector<int>> expected;
    };
    const Case cases[] = {
        // 19.2 ticks a block: a clock roughly every second block, 1000 samples apart.
        { "480 samples at 120 bpm", 120, 4, 480, 6, { {}, {}, { 40 }, {}, { 80 }, {} } },
        // Blocks end exactly on multiples of 40: the clock goes in that block, not the next,
        // at the block's end.
        { "500 samples at 120 bpm", 120, 4, 500, 4, { {}, { 500 }, {}, { 500 } } },
        // A large block carries one clock per multiple of 40 inside it.
        { "4800 samples at 120 bpm", 120, 4, 4800, 2, { { 1000, 2000, 3000, 4000 }, { 200, 1200, 2200, 3200, 4200 } } },
        // A half-note beat doubles the ticks per second.
        { "480 samples in 4/2", 120, 2, 480, 3, { {}, { 20 }, { 40 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Only the denominator varies; the numerator stays 4 and the rate is the rig's 48000.
        PlayheadRig f (c.bpm, 4, c.denominator);
        EXPECT_EQ (f.clocks (c.blocks, c.samples), c.expected);
    }
}

TEST (Playhead, ClockRunsWhileStoppedAndRestartsWithTheTransport)
{
    PlayheadRig f;
    // Stopped: 30 ticks, then 60 ticks: the clock of tick 40 falls in the second block.
    EXPECT_EQ (f.clocks (2, 750), (std::vector<std::vector<int>> { {}, { 250 } }));
    // While stopped the window stays at zero even though the clock count advances.
    EXPECT_EQ (f.playhead.getWindowEnd(), 0.0);

    // The start resets the count: the first clock falls 40 ticks after the start.
    f.setPlay (true);
    // The start goes out at offset 0, and no multiple of 40 lies in the first 30 ticks.
    EXPECT_EQ (f.block (750), (std::vector<SentEvent> { { midiStart, 0 } }));
    EXPECT_EQ (f.block (750), (std::vector<SentEvent> { { midiClock, 250 } }));
}

TEST (Playhead, StartAndStopMessagesAndWindowAcrossTransitions)
{
    PlayheadRig f;
    juce::UndoManager undo;

    // Before any start a block carries neither transport messages nor a clock, since 20 ticks hold
    // no multiple of 40.
    EXPECT_TRUE (f.block (500).empty());
    EXPECT_EQ (f.playhead.getWindowEnd(), 0.0);

    f.setPlay (true);
    EXPECT_TRUE (f.playhead.isPlaying());
    EXPECT_EQ (f.block (500), (std::vector<SentEvent> { { midiStart, 0 } }));
    EXPECT_EQ (f.playhead.getWindowStart(), 0.0);
    EXPECT_EQ (f.playhead.getWindowEnd(), 20.0);
    EXPECT_EQ (f.block (500), (std::vector<SentEvent> { { midiClock, 500 } }));
    EXPECT_EQ (f.playhead.getWindowStart(), 20.0);
    EXPECT_EQ (f.playhead.getWindowEnd(), 40.0);

    // The ticks properties reach the tree only when the mirrored values are flushed; flushNow
    // pushes them so they can be read here.
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_EQ ((double) f.tree[ModelIds::ticks], 40.0);
    // The free-running count equals ticks although a stopped block of 20 ticks ran first, so the
    // start also reset it.
    EXPECT_EQ ((double) f.tree[ModelIds::ticksFreerun], 40.0);

    // The stop resets the window and ticks at once; the next block sends the stop.
    f.setPlay (false);
    EXPECT_EQ (f.playhead.getWindowStart(), 0.0);
    EXPECT_EQ (f.playhead.getWindowEnd(), 0.0);
    EXPECT_EQ (f.block (500), (std::vector<SentEvent> { { midiStop, 0 } }));
    EXPECT_EQ (f.playhead.getWindowEnd(), 0.0);
    // The block that carries the stop still advances the free-running count by 20, from 40 to 60.
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_EQ ((double) f.tree[ModelIds::ticks], 0.0);
    // The free-running count goes on while stopped.
    EXPECT_EQ ((double) f.tree[ModelIds::ticksFreerun], 60.0);

    // On and off again between two blocks: neither start nor stop.
    f.setPlay (true);
    AudioPropertyWrapperFlusher::flushNow();
    // Setting play resets the free-running count in the tree at once, before any block runs.
    EXPECT_EQ ((double) f.tree[ModelIds::ticksFreerun], 0.0);
    f.setPlay (false);
    // The clock runs on: the only message is the clock of tick 80.
    EXPECT_EQ (f.block (500), (std::vector<SentEvent> { { midiClock, 500 } }));
    // Play was already off again when the block ran, so its window stays empty.
    EXPECT_EQ (f.playhead.getWindowEnd(), 0.0);
}

TEST (Playhead, TempoChangesOnlyTheNextWindow)
{
    PlayheadRig f;
    f.setPlay (true);
    f.block (500);
    f.block (500);
    // Halving the tempo halves the ticks per block to 10; the next window starts at the previous
    // end, 40.
    f.tree.setProperty (ModelIds::bpm, 60, nullptr);
    f.block (500);
    EXPECT_EQ (f.playhead.getWindowStart(), 40.0);
    EXPECT_EQ (f.playhead.getWindowEnd(), 50.0);
}

TEST (Playhead, PositionForPlugins)
{
    struct Case
    {
        const char* label;
        int numerator, denominator, blocks;
        double seconds;
        juce::int64 samples, barCount;
        double ppq, lastBarStart;
    };
    // 500-sample blocks at 120 bpm give 20 ticks each in 4/4 and 3/4, and 10 in 6/8. After n
    // blocks the window is the last one, and time in samples is (n − 1) × 500, e.g. 199 × 500 =
    // 99500. The bar count uses the window end: 4000 ticks over 3840 ticks per 4/4 bar is 1, and
    // that bar starts at 3840 / 960 = 4 quarters.
    const Case cases[] = {
        // The first block after a start: the window is [0, 20).
        { "first block in 4/4", 4, 4, 1, 0.0, 0, 0, 0.0, 0.0 },
        // Window [3980, 4000): positions from its start, bars from its end.
        { "200 blocks in 4/4", 4, 4, 200, 3980.0 / 960.0 / 2.0, 99500, 1, 3980.0 / 960.0, 4.0 },
        // 3/4: bars of 2880 ticks; window [2860, 2880) ends on a bar line.
        { "144 blocks in 3/4", 3, 4, 144, 2860.0 / 960.0 / 2.0, 71500, 1, 2860.0 / 960.0, 3.0 },
        // 6/8: beats of 480 ticks, windows of 10 ticks; window [2870, 2880).
        { "288 blocks in 6/8", 6, 8, 288, 2870.0 / 960.0 / 0.5 / 2.0, 143500, 1, 2870.0 / 960.0, 3.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PlayheadRig f (120, c.numerator, c.denominator);
        f.setPlay (true);
        for (int i = 0; i < c.blocks; ++i)
            f.block (500);

        const auto position = f.playhead.getPosition();
        // ASSERT ends this case before the empty optional would be dereferenced.
        ASSERT_TRUE (position.hasValue());
        EXPECT_EQ (position->getTimeSignature()->numerator, c.numerator);
        EXPECT_EQ (position->getTimeSignature()->denominator, c.denominator);
        EXPECT_NEAR (*position->getTimeInSeconds(), c.seconds, 1e-9);
        EXPECT_EQ (*position->getTimeInSamples(), c.samples);
        EXPECT_EQ (*position->getBpm(), 120.0);
        EXPECT_EQ (*position->getBarCount(), c.barCount);
        EXPECT_NEAR (*position->getPpqPosition(), c.ppq, 1e-9);
        EXPECT_NEAR (*position->getPpqPositionOfLastBarStart(), c.lastBarStart, 1e-9);
        EXPECT_TRUE (position->getIsPlaying());
        EXPECT_FALSE (position->getIsRecording());
        // Loop points, frame rate, host time and edit origin are left unset by the playhead.
        EXPECT_FALSE (position->getLoopPoints().hasValue());
        EXPECT_FALSE (position->getFrameRate().hasValue());
        EXPECT_FALSE (position->getHostTimeNs().hasValue());
        EXPECT_FALSE (position->getEditOriginTime().hasValue());
    }
}

TEST (Playhead, RecordersCountAndTheLastOneEndsRecording)
{
    PlayheadRig f;
    // Turning record on also turns play on, in the tree itself.
    f.tree.setProperty (ModelIds::record, true, nullptr);
    EXPECT_TRUE ((bool) f.tree[ModelIds::play]);
    EXPECT_TRUE (f.playhead.isRecording());

    // Recorders are counted: record stays on after the first finish and goes off only when the
    // second, the last one, finishes, while play stays on.
    f.playhead.recordingStarted();
    f.playhead.recordingStarted();
    f.playhead.recordingFinished();
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_TRUE ((bool) f.tree[ModelIds::record]);
    f.playhead.recordingFinished();
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_FALSE ((bool) f.tree[ModelIds::record]);
    EXPECT_TRUE ((bool) f.tree[ModelIds::play]);

    // The flag reaches the tree only after a flush, like the record flag above.
    f.playhead.setWaitForFirstNoteOn();
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_TRUE ((bool) f.tree[ModelIds::waitForFirstNoteOn]);
    f.playhead.clearWaitForFirstNoteOn();
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_FALSE ((bool) f.tree[ModelIds::waitForFirstNoteOn]);

    f.playhead.setRecordEnable (true);
    // setRecordEnable shows in the tree without a flush.
    EXPECT_TRUE ((bool) f.tree[ModelIds::recordEnable]);

    // Stopping while recording turns record off through the mirror.
    f.tree.setProperty (ModelIds::record, true, nullptr);
    f.setPlay (false);
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_FALSE ((bool) f.tree[ModelIds::record]);
}

// A stop that lands while a block is advancing must not leave that block's window behind.
TEST (Playhead, StopDuringABlockLeavesAnEmptyWindow)
{
    PlayheadRig f;
    // quit ends the audio loop, and blocksDone lets the test thread wait for whole blocks to
    // finish.
    std::atomic<bool> quit { false };
    std::atomic<int> blocksDone { 0 };

    std::thread audio ([&]
                       {
                           // 16-sample blocks keep each block short, so over 2000 rounds the play
                           // changes land inside a block many times.
                           juce::AudioBuffer<float> buffer (2, 16);
                           juce::MidiBuffer midi;
                           midi.ensureSize (256);
                           while (! quit.load())
                           {
                               midi.clear();
                               f.playhead.processBlock (buffer, midi);
                               blocksDone.fetch_add (1);
                           }
                       });

    for (int round = 0; round < 2000; ++round)
    {
        f.setPlay (true);
        const int before = blocksDone.load();
        // Waiting for two more finished blocks ensures at least one block both began and ended
        // after the change.
        while (blocksDone.load() < before + 2)
            std::this_thread::yield();

        f.setPlay (false);
        const int afterStop = blocksDone.load();
        while (blocksDone.load() < afterStop + 2)
            std::this_thread::yield();

        // After a stop and two full blocks the window must be empty; ASSERT stops the test at the
        // first failing round.
        ASSERT_EQ (f.playhead.getWindowStart(), 0.0) << "round " << round;
        ASSERT_EQ (f.playhead.getWindowEnd(), 0.0) << "round " << round;
    }

    // The audio thread is joined before the flush, so no block writes ticks while the tree is
    // read.
    quit.store (true);
    audio.join();
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_EQ ((double) f.tree[ModelIds::ticks], 0.0);
}

// The transport reaches every clip list and the scene list as request flags, which the next
// block consumes.
TEST (Playhead, TransportRaisesTheRequestsOfEveryClipListAndTheSceneList)
{
    // Two probe tracks give three request lists, the scene list and two clip lists, hence the
    // three-entry all and none vectors.
    EngineTest::Project project (EngineTest::makeRoot ({ EngineTest::probeTrack ("Probe A"), EngineTest::probeTrack ("Probe B") }));
    auto playheadTree = project.root.getChildWithName (ModelIds::PLAYHEAD);

    // Lists whether a restart (true) or a stop (false) is pending, scene list first, then each
    // track's clip list in track order.
    const auto requests = [&] (bool restart)
    {
        const auto raisedIn = [restart] (const TransportRequests& list)
        {
            return restart ? list.isRestartRequested() : list.isStopRequested();
        };
        std::vector<bool> raised { raisedIn (project.sceneList) };
        for (int i = 0; i < project.trackList.getNumTracks(); ++i)
            raised.push_back (raisedIn (project.trackList.getTrack (i)->getClipList()));
        return raised;
    };
    // Takes both requests from every list, so each step sees only the flags its own change raised.
    const auto clear = [&]
    {
        const auto take = [] (TransportRequests& list)
        {
            list.takeRestartRequest();
            list.takeStopRequest();
        };
        take (project.sceneList);
        for (int i = 0; i < project.trackList.getNumTracks(); ++i)
            take (project.trackList.getTrack (i)->getClipList());
    };
    const std::vector<bool> all (3, true), none (3, false);

    clear();
    playheadTree.setProperty (ModelIds::play, true, nullptr);
    EXPECT_EQ (requests (true), all);
    EXPECT_EQ (requests (false), none);

    clear();
    playheadTree.setProperty (ModelIds::play, false, nullptr);
    EXPECT_EQ (requests (true), none);
    EXPECT_EQ (requests (false), all);

    // Recording while stopped starts the transport, outside the undo history.
    clear();
    playheadTree.setProperty (ModelIds::record, true, nullptr);
    EXPECT_TRUE ((bool) playheadTree[ModelIds::play]);
    // Play turned on by record did not enter the undo history.
    EXPECT_FALSE (project.undoManager.canUndo());
    EXPECT_EQ (requests (true), all);

    // The next block of a clip list takes its requests.
    project.prepare();
    project.render();
    // Only the scene list keeps its restart request: the rendered block took the requests of both
    // clip lists.
    EXPECT_EQ (requests (true), (std::vector<bool> { true, false, false }));
}
