// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecorderRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

TEST (Recorder, StopByHandLengthIsAPowerOfTwoNumberOfBars)
{
    struct Case
    {
        double bar, d, last, length;
    };

    const Case cases[] = {
        { 3840.0, 8000.0, 7000.0, 7680.0 },  // cut back: stopped less than half a bar late
        { 3840.0, 8000.0, 7700.0, 15360.0 }, // something was played after the two bars
        { 3840.0, 3840.0, 0.0, 3840.0 },     // exactly one bar
        { 3840.0, 100.0, 50.0, 3840.0 },     // shorter than a bar
        { 3840.0, 9600.0, 100.0, 15360.0 },  // half a bar late is too late to cut back
        { 3840.0, 9599.0, 100.0, 7680.0 },
        { 3840.0, 16000.0, 0.0, 15360.0 },
        { 3840.0, 25000.0, 0.0, 30720.0 },
        { 2880.0, 3000.0, 100.0, 2880.0 },   // 3/4
        { 2880.0, 3000.0, 2900.0, 5760.0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Recorder::computeLoopLength (c.bar, c.d, c.last), c.length) << "bar " << c.bar << " d " << c.d << " last " << c.last;
}

TEST (Recorder, SyncOffsetPutsTheNearestBarLineOnTheLoopAndFollowsAReferenceClip)
{
    struct Case
    {
        double start, length, referenceLength, referenceSync, offset;
    };

    const Case cases[] = {
        { 3900.0, 7680.0, 0.0, 0.0, 7620.0 },     // first half of the bar: the bar line before, one loop later
        { 3000.0, 7680.0, 0.0, 0.0, 840.0 },      // second half: the next bar line
        { 1920.0, 3840.0, 0.0, 0.0, 1920.0 },     // exactly half a bar counts as the first half
        { 3900.0, 7680.0, 7680.0, 0.0, 3780.0 },  // reference clip moves it back
        { 3000.0, 7680.0, 7680.0, 0.0, 4680.0 },  // 3000 + 840 = 3840 on the reference: moved on
        { 3900.0, 7680.0, 7680.0, 3840.0, 7620.0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Recorder::computeSyncOffset (bar44, c.start, c.length, c.referenceLength, c.referenceSync), c.offset)
            << "start " << c.start << " reference " << c.referenceLength << "/" << c.referenceSync;
}

TEST (Recorder, ClipStartKeepsThePhaseInWhichTheTakeWasPlayed)
{
    struct Case
    {
        double loopEnd, length, endTick, start;
    };

    const Case cases[] = {
        { 8680.0, 7680.0, 9000.0, 8680.0 },   // ended after its loop end: tick 0 at the loop end
        { 16360.0, 15360.0, 9000.0, 1000.0 }, // ended before it: tick 0 at the recording's start
        { 8680.0, 7680.0, 8680.0, 8680.0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Recorder::clipStartFor (c.loopEnd, c.length, c.endTick), c.start) << "end " << c.endTick;
}

TEST (Recorder, ChannelsMoveSevenUpAndStayValidChannelsOfTheSameKind)
{
    struct Case
    {
        int status, shifted;
    };

    const Case cases[] = {
        { 0x90, 0x97 }, // channel 1 becomes 8
        { 0x88, 0x8f }, // channel 9 becomes 16
        { 0x99, 0x90 }, // channel 10 wraps round to 1
        { 0xef, 0xe6 }, // channel 16 becomes 7
        { 0xb3, 0xba },
        { 0xd9, 0xd0 },
        { 0xf8, 0xf8 }, // system messages keep their status
    };

    for (const auto& c : cases)
        EXPECT_EQ ((int) Recorder::shiftedStatus ((juce::uint8) c.status), c.shifted) << std::hex << c.status;

    // Distinct channels stay distinct and every kind keeps its kind.
    for (int kind = 0x80; kind <= 0xe0; kind += 0x10)
    {
        std::vector<bool> seen (16, false);
        for (int channel = 0; channel < 16; ++channel)
        {
            const auto shifted = Recorder::shiftedStatus ((juce::uint8) (kind | channel));
            EXPECT_EQ (shifted & 0xf0, kind);
            EXPECT_FALSE (seen[(size_t) (shifted & 0x0f)]);
            seen[(size_t) (shifted & 0x0f)] = true;
        }
    }
}

// A take stopped by hand: it waits for the first note, records from there the recordable
// messages only, is cut back to one bar, closes its held note at the loop length, stores
// channel 1 as 8, and is built into a clip on the message thread.
TEST (Recorder, HandStoppedTakeBecomesAClipOnTheMessageThread)
{
    RecorderRig rig;
    auto& recorder = rig.recorder();
    rig.setRecord (true);
    EXPECT_TRUE (rig.project.playhead.isPlaying());
    EXPECT_TRUE (recorder.isWaitingForFirstNoteOn());

    // The first block has the empty window [0, 0): a note there does not start the take.
    rig.play (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 90));
    EXPECT_TRUE (recorder.isWaitingForFirstNoteOn());
    rig.runUntilWindowStart (4 * blockTicks);

    // Velocity 0 is no note-on; the note-on half way through the next block starts the take.
    rig.play (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 0));
    EXPECT_TRUE (recorder.isWaitingForFirstNoteOn());
    rig.play (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), recordBlock / 2);
    const double start = 5 * blockTicks + blockTicks / 2; // 1056
    EXPECT_EQ (recorder.getStartTick(), start);
    EXPECT_FALSE (recorder.isWaitingForFirstNoteOn());
    EXPECT_TRUE (recorder.isRecording());

    rig.runUntilWindowStart (9 * blockTicks);
    rig.play (juce::MidiMessage::noteOff (1, 60));                        // 1728
    rig.play (juce::MidiMessage::pitchWheel (1, 0x1234));                 // 1920
    rig.play (juce::MidiMessage::controllerEvent (1, 7, 100));           // not recorded
    rig.play (juce::MidiMessage::controllerEvent (1, 74, 33));           // 2304
    rig.play (juce::MidiMessage::programChange (1, 3));                   // not recorded
    rig.play (juce::MidiMessage::channelPressureChange (1, 20));          // 2688
    rig.runUntilWindowStart (19 * blockTicks);
    rig.play (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 80));       // 3648, held
    rig.runUntilWindowStart (26 * blockTicks);

    // Stopped with the window end at 5184: d = 4128, within half a bar of one bar.
    rig.setRecord (false);
    EXPECT_EQ (recorder.getEndTick(), 27 * blockTicks);
    EXPECT_EQ (recorder.getLength(), bar44);

    EXPECT_FALSE (recorder.hasRecordedClip());
    rig.block();
    EXPECT_TRUE (recorder.isRecording()) << "ends in the block that holds the end";
    rig.block();
    EXPECT_FALSE (recorder.isRecording());
    EXPECT_FALSE (recorder.isBusy());
    EXPECT_EQ (recorder.getStartTick(), Recorder::unset);
    EXPECT_EQ (recorder.getEndTick(), Recorder::unset);
    EXPECT_EQ (recorder.getLength(), Recorder::unset);
    EXPECT_FALSE (rig.playheadRecordInTree());
    EXPECT_EQ (rig.project.trackTree (0).getChildWithName (ModelIds::CLIP_LIST).getNumChildren(), 0)
        << "the audio thread builds no clip";

    ASSERT_TRUE (recorder.hasRecordedClip());
    auto taken = recorder.createClip();
    ASSERT_NE (taken.clip, nullptr);
    EXPECT_FALSE (recorder.hasRecordedClip());
    EXPECT_EQ (recorder.createClip().clip, nullptr) << "taken once";

    const auto clip = taken.clip->getTree();
    EXPECT_FALSE (clip.getParent().isValid());
    EXPECT_EQ (loopProperty (clip, ModelIds::startTicks), 0.0);
    EXPECT_EQ (loopProperty (clip, ModelIds::endTicks), bar44);
    EXPECT_EQ (loopProperty (clip, ModelIds::syncTicks), bar44 - start);
    EXPECT_EQ (taken.endTicks, 27 * blockTicks);
    EXPECT_EQ (taken.startTicks, start + bar44) << "ended after its loop end";
    EXPECT_EQ ((int) clip.getChildWithName (ModelIds::TIME_SIG)[ModelIds::numerator], 4);
    EXPECT_EQ (clip.getChildWithName (ModelIds::CLIP_SNAP_LIST).getNumChildren(), 11);

    const std::vector<Message> expected {
        { 0x97, 60, 100, 0.0 },
        { 0x87, 60, 0, 1728.0 - start },
        { 0xe7, 0x34, 0x24, 1920.0 - start },
        { 0xb7, 74, 33, 2304.0 - start },
        { 0xd7, 20, 0, 2688.0 - start },
        { 0x97, 64, 80, 3648.0 - start },
        { 0x87, 64, 0, bar44 }, // the held note closes at the loop length
    };
    EXPECT_EQ (messagesOf (clip), expected);
}

// Stopping the transport ends every take at once, whatever its state, and the count of
// recordings returns to 0: a later fixed-length take still turns PLAYHEAD record off itself.
TEST (Recorder, TransportStopEndsEveryTakeAndTheCountReturnsToZero)
{
    enum class State
    {
        waiting,
        recording,
        quantisedStartPending
    };

    for (auto state : { State::waiting, State::recording, State::quantisedStartPending })
    {
        SCOPED_TRACE ((int) state);
        RecorderRig rig;
        auto& recorder = rig.recorder();
        if (state == State::quantisedStartPending)
            rig.recorderTree().setProperty (ModelIds::startMode, 1, nullptr);

        rig.setRecord (true);
        rig.runUntilWindowStart (2 * blockTicks);
        if (state == State::recording)
        {
            rig.play (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
            rig.play (juce::MidiMessage::noteOff (1, 60));
            ASSERT_TRUE (recorder.isRecording());
        }
        EXPECT_TRUE (recorder.isBusy());

        rig.playheadTree().setProperty (ModelIds::play, false, nullptr);
        rig.block();
        EXPECT_FALSE (recorder.isBusy());
        EXPECT_FALSE (recorder.isRecording());
        EXPECT_FALSE (recorder.isWaitingForFirstNoteOn());
        EXPECT_EQ (recorder.hasRecordedClip(), state == State::recording) << "only a take with notes is kept";
        recorder.createClip();

        // Nothing starts later from the old arming.
        rig.playheadTree().setProperty (ModelIds::play, true, nullptr);
        rig.runUntilWindowStart (40 * blockTicks);
        EXPECT_FALSE (recorder.isRecording());

        rig.recorderTree().setProperty (ModelIds::startMode, 0, nullptr);
        rig.recorderTree().setProperty (ModelIds::stopMode, 0, nullptr);
        rig.setRecord (true);
        rig.block();
        rig.play (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100));
        for (int i = 0; i < 30 && recorder.isBusy(); ++i)
            rig.block();
        EXPECT_FALSE (recorder.isBusy());
        EXPECT_FALSE (rig.playheadRecordInTree()) << "the count is back at 0";
        EXPECT_TRUE (recorder.hasRecordedClip());
    }
}

// Turning record off while the recorder still waits ends it without a clip; a fixed-length
// take after it ends exactly its length after the first note and turns record off itself.
TEST (Recorder, FixedLengthTakeInThreeFourIsOneBarAndEndsRecordingItself)
{
    RecorderRig rig;
    auto& recorder = rig.recorder();
    rig.playheadTree().getChildWithName (ModelIds::TIME_SIG).setProperty (ModelIds::numerator, 3, nullptr);

    rig.setRecord (true);
    rig.runUntilWindowStart (3 * blockTicks);
    rig.setRecord (false);
    rig.block();
    rig.block(); // the end is the window end: the start of the next block
    EXPECT_FALSE (recorder.isBusy());
    EXPECT_FALSE (recorder.hasRecordedClip());

    rig.recorderTree().setProperty (ModelIds::stopMode, 0, nullptr);
    rig.setRecord (true);
    EXPECT_EQ (recorder.getLength(), 2880.0);
    rig.runUntilWindowStart (5 * blockTicks);
    rig.play (juce::MidiMessage::noteOn (2, 70, (juce::uint8) 100), recordBlock / 4); // 1008
    const double start = 5 * blockTicks + blockTicks / 4;
    EXPECT_EQ (recorder.getStartTick(), start);
    EXPECT_EQ (recorder.getEndTick(), start + 2880.0);

    // 3888 lies in the block [3840, 4032).
    rig.runUntilWindowStart (20 * blockTicks);
    EXPECT_TRUE (recorder.isRecording());
    EXPECT_TRUE (rig.playheadRecordInTree());
    rig.block();
    EXPECT_FALSE (recorder.isRecording());
    EXPECT_FALSE (rig.playheadRecordInTree());

    auto taken = recorder.createClip();
    ASSERT_NE (taken.clip, nullptr);
    const auto clip = taken.clip->getTree();
    EXPECT_EQ (loopProperty (clip, ModelIds::endTicks), 2880.0);
    EXPECT_EQ ((int) clip.getChildWithName (ModelIds::TIME_SIG)[ModelIds::numerator], 3);
    EXPECT_EQ (taken.startTicks, start + 2880.0);
    const std::vector<Message> expected { { 0x98, 70, 100, 0.0 }, { 0x88, 70, 0, 2880.0 } };
    EXPECT_EQ (messagesOf (clip), expected);
}

// A quantised start begins at the next grid point after the window end, takes no first note.
TEST (Recorder, QuantisedStartBeginsOnTheNextBar)
{
    RecorderRig rig;
    auto& recorder = rig.recorder();
    rig.recorderTree().setProperty (ModelIds::startMode, 1, nullptr);
    rig.playheadTree().setProperty (ModelIds::play, true, nullptr);
    rig.runUntilWindowStart (10 * blockTicks);

    rig.setRecord (true);
    EXPECT_EQ (recorder.getStartTick(), bar44);
    EXPECT_FALSE (recorder.isWaitingForFirstNoteOn());
    rig.runUntilWindowStart (19 * blockTicks);
    EXPECT_FALSE (recorder.isRecording());
    rig.play (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)); // 3648: before the start
    rig.block();                                                      // [3840, 4032)
    EXPECT_TRUE (recorder.isRecording());
    rig.play (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100)); // 4032
    rig.setRecord (false);
    rig.runUntilWindowStart (30 * blockTicks);
    EXPECT_FALSE (recorder.isBusy());

    auto taken = recorder.createClip();
    ASSERT_NE (taken.clip, nullptr);
    const std::vector<Message> expected { { 0x97, 61, 100, 192.0 }, { 0x87, 61, 0, bar44 } };
    EXPECT_EQ (messagesOf (taken.clip->getTree()), expected);
}

// A take that starts on an exclusive track frees it: the launch still waiting there is
// cancelled, and its clip shows it unlaunched instead of waiting for a launch that never comes.
TEST (Recorder, ATakeStartingOnAnExclusiveTrackCancelsTheLaunchWaitingThereAndItsClipShowsIt)
{
    RecorderRig rig;
    auto clip = ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop ({}, bar44, 0.0), ModelDefaults::createTimeSig(), 0);
    clip.setProperty (ModelIds::launchQuantization, MusicalTime::barGrid, nullptr);
    rig.project.trackTree (0).getChildWithName (ModelIds::CLIP_LIST).appendChild (clip, nullptr);
    rig.playheadTree().setProperty (ModelIds::play, true, nullptr);
    rig.runUntilWindowStart (5 * blockTicks);

    clip.setProperty (ModelIds::launch, true, nullptr); // due at the bar, 3840
    rig.setRecord (true);
    rig.block();
    rig.play (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)); // the take starts at 1152
    EXPECT_TRUE (rig.recorder().isRecording());
    rig.runUntilWindowStart (25 * blockTicks);

    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_EQ (rig.project.track (0).getClipList().getNumPlaying(), 0);
    EXPECT_FALSE ((bool) clip[ModelIds::launch]);
    EXPECT_FALSE ((bool) clip[ModelIds::launchFromRemote]);
}

// A take not yet collected when the next one is armed reaches the clip list first, with its
// own time signature.
TEST (Recorder, UncollectedTakeKeepsItsTimeSignatureWhenTheNextIsArmed)
{
    RecorderRig rig;
    auto& recorder = rig.recorder();
    rig.setRecord (true);
    rig.runUntilWindowStart (2 * blockTicks);
    rig.play (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    rig.setRecord (false);
    for (int i = 0; i < 5 && recorder.isBusy(); ++i)
        rig.block();
    ASSERT_TRUE (recorder.hasRecordedClip());

    rig.playheadTree().getChildWithName (ModelIds::TIME_SIG).setProperty (ModelIds::numerator, 3, nullptr);
    rig.setRecord (true);
    EXPECT_TRUE (recorder.isBusy());
    EXPECT_FALSE (recorder.hasRecordedClip());

    const auto clips = rig.project.trackTree (0).getChildWithName (ModelIds::CLIP_LIST);
    ASSERT_EQ (clips.getNumChildren(), 1);
    const auto clip = clips.getChild (0);
    EXPECT_EQ ((int) clip.getChildWithName (ModelIds::TIME_SIG)[ModelIds::numerator], 4);
    EXPECT_EQ (loopProperty (clip, ModelIds::endTicks), bar44);
}

// The audio thread plays notes into blocks while the message thread turns record and the
// transport on and off and collects the takes. Every collected take must be a whole loop:
// a power-of-two number of bars long, every note closed within it. Under the sanitizers this
// also shows races on the hand-overs between arm, stop and the blocks.
TEST (Recorder, TakesStayWholeWhileRecordAndTransportToggleDuringBlocks)
{
    RecorderRig rig;
    auto& recorder = rig.recorder();
    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 };

    // The thread plays a running device.
    rig.project.playhead.setDeviceRunning (true);
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, recordBlock);
        juce::MidiBuffer midi, out;
        midi.ensureSize (256);
        out.ensureSize (256);
        int note = 0;
        while (! quit.load())
        {
            buffer.clear();
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1 + note % 16, 40 + note, (juce::uint8) 100), note * 37 % recordBlock);
            if (note % 3 == 0)
                midi.addEvent (juce::MidiMessage::noteOff (1 + note % 16, 40 + note), recordBlock - 1);
            note = (note + 1) % 40;
            rig.project.trackList.processBlock (buffer, midi);
            out.clear();
            rig.project.playhead.processBlock (buffer, out);
            ++blocks;
        }
    });

    const auto waitBlocks = [&] (int n) {
        const int target = blocks.load() + n;
        while (blocks.load() < target)
            std::this_thread::yield();
    };

    juce::Random random (7);
    int collected = 0;
    // A take not collected before the next arm reaches the clip list at that arm.
    const auto clipListTree = rig.project.trackTree (0).getChildWithName (ModelIds::CLIP_LIST);
    int delivered = 0;
    for (int round = 0; round < 200; ++round)
    {
        rig.setRecord (true);
        waitBlocks (random.nextInt (30));
        if (random.nextInt (4) == 0)
            rig.playheadTree().setProperty (ModelIds::play, false, nullptr);
        else
            rig.setRecord (false);
        waitBlocks (random.nextInt (3));

        std::vector<juce::ValueTree> takes;
        for (auto taken = recorder.createClip(); taken.clip != nullptr; taken = recorder.createClip())
            takes.push_back (taken.clip->getTree());
        for (; delivered < clipListTree.getNumChildren(); ++delivered)
            takes.push_back (clipListTree.getChild (delivered));

        for (const auto& clip : takes)
        {
            ++collected;
            const double length = loopProperty (clip, ModelIds::endTicks);
            const double bars = length / bar44;
            EXPECT_TRUE (bars >= 1.0 && std::exp2 (std::round (std::log2 (bars))) == bars) << length;

            int open = 0;
            for (const auto& m : messagesOf (clip))
            {
                EXPECT_LE (m.timestamp, length);
                if ((m.byte1 & 0xf0) == 0x90 && m.byte3 > 0)
                    ++open;
                else if ((m.byte1 & 0xf0) == 0x80 || (m.byte1 & 0xf0) == 0x90)
                    --open;
            }
            EXPECT_LE (open, 0) << "a note-on without its note-off";
        }
    }

    // The last take ends with the transport stopped.
    rig.playheadTree().setProperty (ModelIds::play, false, nullptr);
    waitBlocks (3);
    quit = true;
    audio.join();
    rig.project.playhead.setDeviceRunning (false);

    EXPECT_FALSE (recorder.isBusy());
    EXPECT_GT (collected, 50);
}

// The recorder's timer hands the take, built on the message thread, to the clip list: it
// plays at once, its CLIP node reaches CLIP_LIST as one undoable step.
TEST (Recorder, TakeReachesTheClipListAndPlaysOn)
{
    RecorderRig rig;
    auto& recorder = rig.recorder();
    auto& clipList = rig.project.track (0).getClipList();
    auto clipListTree = rig.project.trackTree (0).getChildWithName (ModelIds::CLIP_LIST);

    rig.setRecord (true);
    rig.runUntilWindowStart (2 * blockTicks);
    rig.play (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    rig.play (juce::MidiMessage::noteOff (1, 60));
    rig.setRecord (false);
    for (int i = 0; i < 5 && recorder.isBusy(); ++i)
        rig.block();
    ASSERT_FALSE (recorder.isBusy());

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! recorder.hasRecordedClip(); }));
    rig.block();
    EXPECT_EQ (clipList.getNumPlaying(), 1);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return clipListTree.getNumChildren() == 1; }));
    EXPECT_EQ (loopProperty (clipListTree.getChild (0), ModelIds::endTicks), bar44);
    EXPECT_EQ (clipList.getNumClips(), 1);

    rig.project.undoManager.undo();
    EXPECT_EQ (clipListTree.getNumChildren(), 0);
}

// The longest clip playing at the first note sets the take's phase; what the take needs of
// it is copied then, so deleting that clip during the take changes nothing.
TEST (Recorder, ReferenceClipDeletedDuringTheTakeStillSetsItsPhase)
{
    RecorderRig rig;
    auto& recorder = rig.recorder();
    auto clipListTree = rig.project.trackTree (0).getChildWithName (ModelIds::CLIP_LIST);
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0.0);
    sequence.addEvent (juce::MidiMessage::noteOff (1, 40), 100.0);
    clipListTree.appendChild (ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (sequence, 2 * bar44, 0.0),
                                                         ModelDefaults::createTimeSig(), 0),
                              nullptr);

    rig.playheadTree().setProperty (ModelIds::play, true, nullptr);
    rig.block();
    clipListTree.getChild (0).setProperty (ModelIds::launch, true, nullptr);
    rig.runUntilWindowStart (3 * blockTicks);
    auto* reference = rig.project.track (0).getClipList().getClip (0);
    ASSERT_NE (reference, nullptr);
    ASSERT_TRUE (reference->isPlaying());
    const double referenceSync = reference->getSyncTicks();

    rig.setRecord (true);
    rig.runUntilWindowStart (11 * blockTicks);
    rig.play (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)); // 2112: second half of the bar
    const double start = 11 * blockTicks;
    clipListTree.removeChild (0, nullptr);
    rig.runUntilWindowStart (42 * blockTicks); // stopped at 8256: a take of two bars
    rig.setRecord (false);
    for (int i = 0; i < 5 && recorder.isBusy(); ++i)
        rig.block();

    auto taken = recorder.createClip();
    ASSERT_NE (taken.clip, nullptr);
    EXPECT_EQ (loopProperty (taken.clip->getTree(), ModelIds::endTicks), 2 * bar44);
    const double expected = Recorder::computeSyncOffset (bar44, start, 2 * bar44, 2 * bar44, referenceSync);
    EXPECT_NE (expected, Recorder::computeSyncOffset (bar44, start, 2 * bar44, 0.0, 0.0)) << "the reference must matter";
    EXPECT_EQ (loopProperty (taken.clip->getTree(), ModelIds::syncTicks), expected);
}
