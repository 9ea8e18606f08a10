// SPDX-License-Identifier: GPL-3.0-or-later
// A take on its way from the recorder to the audio thread: through the message thread, past a
// transport restart, stop or undo, and later than its own loop end.
#include "RecorderRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Records one short take (a note at the window start) and lets it end; the take waits in the
// recorder, not yet collected.
void recordShortTake (RecorderRig& rig, int note)
{
    rig.setRecord (true);
    rig.block();
    rig.play (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));
    rig.play (juce::MidiMessage::noteOff (1, note));
    rig.setRecord (false);
    for (int i = 0; i < 5 && rig.recorder().isBusy(); ++i)
        rig.block();
    ASSERT_FALSE (rig.recorder().isBusy());
    ASSERT_TRUE (rig.recorder().hasRecordedClip());
}
} // namespace

// A take reaches the clip list, and then the audio thread, whatever happens before the next
// block: a transport restart or stop empties the launch queue but starts the take all the
// same; undoing it before it starts leaves nothing behind.
TEST (Recorder, TakeSurvivesWhatEmptiesTheLaunchQueueBeforeItStarts)
{
    enum class Before
    {
        nothing,
        transportRestart,
        transportStop,
        undo
    };

    for (const auto before : { Before::nothing, Before::transportRestart, Before::transportStop, Before::undo })
    {
        SCOPED_TRACE ((int) before);
        RecorderRig rig;
        auto& clipList = rig.project.track (0).getClipList();
        const auto clipListTree = rig.project.trackTree (0).getChildWithName (ModelIds::CLIP_LIST);
        recordShortTake (rig, 60);

        // The recorder's timer hands the take over: its node is in the tree at once.
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! rig.recorder().hasRecordedClip(); }));
        ASSERT_EQ (clipListTree.getNumChildren(), 1);
        EXPECT_EQ (clipList.getNumClips(), 1);

        switch (before)
        {
            case Before::nothing: break;
            case Before::transportRestart:
                rig.playheadTree().setProperty (ModelIds::play, false, nullptr);
                rig.playheadTree().setProperty (ModelIds::play, true, nullptr);
                break;
            case Before::transportStop: rig.playheadTree().setProperty (ModelIds::play, false, nullptr); break;
            case Before::undo: rig.project.undoManager.undo(); break;
        }

        rig.block();
        rig.block();
        AudioPropertyWrapperFlusher::flushNow();

        if (before == Before::undo)
        {
            EXPECT_EQ (clipListTree.getNumChildren(), 0);
            EXPECT_EQ (clipList.getNumClips(), 0);
            EXPECT_EQ (clipList.getNumPlaying(), 0);
            continue;
        }

        ASSERT_EQ (clipList.getNumPlaying(), 1);
        EXPECT_EQ (clipList.getPlaying (0), clipList.getClip (0));
        EXPECT_TRUE ((bool) clipListTree.getChild (0)[ModelIds::launch]);
        EXPECT_EQ ((bool) clipListTree.getChild (0)[ModelIds::play], before != Before::transportStop);

        if (before == Before::transportStop)
        {
            // It resumes with the transport like every other playing clip.
            rig.playheadTree().setProperty (ModelIds::play, true, nullptr);
            rig.block();
            AudioPropertyWrapperFlusher::flushNow();
            EXPECT_TRUE ((bool) clipListTree.getChild (0)[ModelIds::play]);
        }
    }
}

// Two takes that end before any timer runs both become clips, each its own undo step. On an
// exclusive track the second take's start stops the first's clip; on a drum track both play.
TEST (Recorder, TwoTakesEndingWithinOneTimerPeriodBothBecomeClips)
{
    for (const int mode : { 0, 1 })
    {
        SCOPED_TRACE (mode);
        RecorderRig rig;
        rig.project.trackTree (0).setProperty (ModelIds::mode, mode, nullptr);
        auto& clipList = rig.project.track (0).getClipList();
        const auto clipListTree = rig.project.trackTree (0).getChildWithName (ModelIds::CLIP_LIST);

        recordShortTake (rig, 60);
        recordShortTake (rig, 64); // its arm handed the first take over
        ASSERT_EQ (clipListTree.getNumChildren(), 1);
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return clipListTree.getNumChildren() == 2; }));
        rig.block();

        const auto noteOf = [] (const juce::ValueTree& clip) {
            return (int) clip.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP).getChild (0)[ModelIds::byte2];
        };
        EXPECT_EQ (noteOf (clipListTree.getChild (0)), 60);
        EXPECT_EQ (noteOf (clipListTree.getChild (1)), 64);
        EXPECT_EQ (clipList.getNumClips(), 2);
        EXPECT_EQ (clipList.getNumPlaying(), mode == 0 ? 1 : 2);
        EXPECT_EQ (clipList.getPlaying (mode == 0 ? 0 : 1), clipList.getClip (1));

        rig.project.undoManager.undo();
        rig.block();
        EXPECT_EQ (clipListTree.getNumChildren(), 1);
        EXPECT_EQ (noteOf (clipListTree.getChild (0)), 60);
        rig.project.undoManager.undo();
        rig.block();
        EXPECT_EQ (clipListTree.getNumChildren(), 0);
        EXPECT_EQ (clipList.getNumClips(), 0);
        EXPECT_EQ (clipList.getNumPlaying(), 0);
    }
}

// A take that ended shortly before its loop end may reach the audio thread only after that end
// has passed: it still plays on, in the phase in which it was played, and the note of its
// repeat that fell due meanwhile is played late rather than lost.
TEST (Recorder, TakeThatReachesTheAudioThreadAfterItsLoopEndPlaysOnInPhase)
{
    RecorderRig rig;
    auto* probe = probeOf (rig.project.trackTree (0));
    ASSERT_NE (probe, nullptr);
    auto& recorder = rig.recorder();
    // Unquantised, so that the note keeps the tick it was played at.
    rig.project.trackListTree().setProperty (ModelIds::quantization, 0, nullptr);

    rig.setRecord (true);
    rig.runUntilWindowStart (2 * blockTicks);
    const double start = 2 * blockTicks;
    rig.play (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    rig.play (juce::MidiMessage::noteOff (1, 60));
    rig.runUntilWindowStart (20 * blockTicks);
    rig.setRecord (false); // ends at 4032, before the loop end 4224
    ASSERT_EQ (recorder.getLength(), bar44);
    rig.block();
    rig.block();
    ASSERT_FALSE (recorder.isBusy());

    // The loop end passes before the message thread hands the take over.
    rig.block();
    ASSERT_GT (rig.project.playhead.getWindowStart(), start + bar44);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! recorder.hasRecordedClip(); }));

    probe->blocks.clear();
    const double windowAtStart = rig.project.playhead.getWindowStart();
    rig.runUntilWindowStart (windowAtStart + 2 * bar44);

    // Its note sounds on each pass, at the take's start plus whole loops.
    std::vector<double> noteOns;
    double blockStart = windowAtStart;
    for (const auto& block : probe->blocks)
    {
        for (const auto& received : block)
            if (received.message.isNoteOn() && received.message.getChannel() == 8)
                noteOns.push_back (blockStart + received.samplePosition / 25.0);
        blockStart += blockTicks;
    }
    // The note of the pass that began before the hand-over comes late, at its first sample.
    ASSERT_EQ (noteOns.size(), 3u) << "the take stays silent";
    EXPECT_EQ (noteOns[0], windowAtStart);
    for (size_t i = 1; i < noteOns.size(); ++i)
        EXPECT_EQ (std::fmod (noteOns[i] - start, bar44), 0.0) << noteOns[i];
}

// A fixed-length take ends exactly at its loop end, where its first repeat begins; the clip
// reaches the audio thread a few blocks later, through the message thread. It must go on in
// phase from the loop end: the notes of the pass in progress that fell due before the block
// that takes it are played at that block's first sample, the rest on their own samples.
TEST (Recorder, FixedLengthTakeHandedOverLateLosesNoNoteOfItsFirstRepeat)
{
    struct LoopEvent
    {
        double position;
        int status, note;
    };
    // As played on channel 1, stored on channel 8.
    const LoopEvent loopEvents[] = { { 0.0, 0x90, 60 }, { 300.0, 0x80, 60 }, { 1000.0, 0x90, 62 }, { 1200.0, 0x80, 62 } };

    for (const int delay : { 0, 1, 2, 3, 5, 8, 13, 19, 25, 40 })
    {
        SCOPED_TRACE (testing::Message() << "handed over " << delay << " blocks after the take ended");
        RecorderRig rig;
        auto* probe = probeOf (rig.project.trackTree (0));
        ASSERT_NE (probe, nullptr);
        auto& recorder = rig.recorder();
        rig.project.trackListTree().setProperty (ModelIds::quantization, 0, nullptr);
        rig.recorderTree().setProperty (ModelIds::stopMode, 0, nullptr); // one bar

        // The first note half way through a block: the take and its loop end lie off the
        // block edges.
        rig.setRecord (true);
        rig.runUntilWindowStart (2 * blockTicks);
        rig.play (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), recordBlock / 2);
        const double start = 2 * blockTicks + blockTicks / 2; // 480
        ASSERT_EQ (recorder.getStartTick(), start);
        rig.runUntilWindowStart (4 * blockTicks);
        rig.play (juce::MidiMessage::noteOff (1, 60), 300);  // 780
        rig.runUntilWindowStart (7 * blockTicks);
        rig.play (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 3400); // 1480
        rig.runUntilWindowStart (8 * blockTicks);
        rig.play (juce::MidiMessage::noteOff (1, 62), 3600); // 1680

        const double loopEnd = start + bar44; // 4320, in the block [4224, 4416)
        rig.runUntilWindowStart (23 * blockTicks);
        ASSERT_FALSE (recorder.isBusy());
        ASSERT_TRUE (recorder.hasRecordedClip());

        for (int i = 0; i < delay; ++i)
            rig.block();
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! recorder.hasRecordedClip(); }));

        probe->blocks.clear();
        const double handOver = rig.project.playhead.getWindowStart();
        rig.runUntilWindowStart (handOver + 2 * bar44 + 5 * blockTicks);

        struct Heard
        {
            double tick;
            int status, note;
            bool operator== (const Heard& o) const { return tick == o.tick && status == o.status && note == o.note; }
        };
        std::vector<Heard> heard;
        double blockStart = handOver;
        for (const auto& block : probe->blocks)
        {
            for (const auto& received : block)
                if (received.message.isNoteOnOrOff() && received.message.getChannel() == 8)
                    heard.push_back ({ blockStart + received.samplePosition / 25.0, received.message.isNoteOn() ? 0x90 : 0x80,
                                       received.message.getNoteNumber() });
            blockStart += blockTicks;
        }

        // From the pass in progress at the hand-over on; what fell due before it comes late.
        std::vector<Heard> expected;
        const double end = rig.project.playhead.getWindowStart();
        for (double pass = loopEnd + std::floor ((handOver - loopEnd) / bar44) * bar44; pass < end; pass += bar44)
            for (const auto& e : loopEvents)
                if (pass + e.position < end)
                    expected.push_back ({ std::max (handOver, pass + e.position), e.status, e.note });

        ASSERT_EQ (heard.size(), expected.size());
        for (size_t i = 0; i < heard.size(); ++i)
            EXPECT_TRUE (heard[i] == expected[i]) << i << ": heard " << std::hex << heard[i].status << std::dec << " "
                                                  << heard[i].note << " at " << heard[i].tick << ", expected at " << expected[i].tick;
    }
}
