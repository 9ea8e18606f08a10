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


// A take whose clip comes only after the transport has stopped and started again lost its
// phase with the transport: its clip starts on the loop grid, as the clips that resumed did,
// not where the take's loop end lay before the stop.
TEST (Recorder, TakeHandedOverAfterTheTransportStoppedAndStartedAgainJoinsTheLoopGrid)
{
    RecorderRig rig;
    auto& clipList = rig.project.track (0).getClipList();
    recordShortTake (rig, 60);

    rig.playheadTree().setProperty (ModelIds::play, false, nullptr);
    rig.block();
    rig.block();
    rig.playheadTree().setProperty (ModelIds::play, true, nullptr);
    rig.runUntilWindowStart (5 * blockTicks);

    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! rig.recorder().hasRecordedClip(); }));
    rig.block();
    ASSERT_EQ (clipList.getNumPlaying(), 1);
    auto* clip = clipList.getPlaying (0);
    EXPECT_TRUE (clip->isPlaying());
    EXPECT_TRUE (clip->getPlayer().keepsPhaseOnSyncedStart (rig.project.playhead.getWindowStart()))
        << "placed at tick " << clip->getPlayer().getStartTicks();
}
