// SPDX-License-Identifier: GPL-3.0-or-later
// The schedule's edge cases on one clip of one note, block by block: a tempo change between two
// blocks, and takes that start or wait while recording restarts or ends.
#include "EngineTestSupport.h"

#include "engine/Clip.h"
#include "model/AudioPropertyWrapper.h"

#include <vector>

using namespace EngineTest;

namespace
{
// One probe track with one clip of a single note (channel 2, note 60) from 0 to offTick.
struct OneClip
{
    static constexpr int maxBlock = 2048;

    explicit OneClip (double offTick)
    {
        project.prepare (sampleRate, maxBlock);
        juce::MidiMessageSequence notes;
        notes.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), 0.0);
        notes.addEvent (juce::MidiMessage::noteOff (2, 60), offTick);
        clips().appendChild (ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, 3840.0, 0.0), ModelDefaults::createTimeSig(), 0),
                             nullptr);
    }

    juce::ValueTree playheadTree() const { return project.root.getChildWithName (ModelIds::PLAYHEAD); }
    juce::ValueTree clips() const { return project.trackTree (0).getChildWithName (ModelIds::CLIP_LIST); }
    Clip& clip() const { return *project.track (0).getClipList().getClip (0); }

    void block (int numSamples, const juce::MidiBuffer& live = {})
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::MidiBuffer midi (live), out;
        project.sceneList.processBlock (buffer, midi);
        project.trackList.processBlock (buffer, midi);
        project.playhead.processBlock (buffer, out);
        AudioPropertyWrapperFlusher::flushNow();
    }

    // Launched while the transport stops, then started: the clip's tick 0 is the song's.
    void startWithTheClipPlaying()
    {
        clips().getChild (0).setProperty (ModelIds::launch, true, nullptr);
        block (512);
        playheadTree().setProperty (ModelIds::play, true, nullptr);
        block (512); // renders the empty window [0, 0)
    }

    // What the probe heard of note 60: +1 for each note-on, -1 for each note-off.
    std::vector<int> heard() const
    {
        std::vector<int> result;
        for (const auto& block : probeOf (project.trackTree (0))->blocks)
            for (const auto& received : block)
                if (received.message.isNoteOnOrOff() && received.message.getNoteNumber() == 60)
                    result.push_back (received.message.isNoteOn() ? 1 : -1);
        return result;
    }

    Project project { makeRoot ({ probeTrack() }) };
};
} // namespace

// A block renders the ticks whose nearest sample lies in it, half a sample before its window.
// Half a sample is fewer ticks at a slower tempo: the block after a tempo change must still
// begin exactly where the one before ended, or an event between them is never played.
TEST (NoteBalance, EventsAtTheBlockEdgeOfATempoChangeArePlayedOnce)
{
    // At 48 kHz a sample is bpm / 3000 ticks: half a sample is 0.031 ticks at 186 bpm and
    // 0.0162 at 97 bpm. The tempo changes after 16512 samples; a note-off 0.024 ticks before
    // that edge lies between the two blocks' ranges when the tempo drops, and in both when
    // it rises.
    struct Row
    {
        int bpmBefore, bpmAfter;
    };
    const Row rows[] = { { 186, 97 }, { 97, 186 }, { 186, 186 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.bpmBefore << " to " << row.bpmAfter << " bpm");
        const double edge = 16512.0 * row.bpmBefore / 3000.0;
        OneClip rig (edge - 0.024);
        rig.playheadTree().setProperty (ModelIds::bpm, row.bpmBefore, nullptr);
        rig.startWithTheClipPlaying();

        for (int i = 0; i < 16; ++i)
            rig.block (1000);
        rig.block (130);
        rig.playheadTree().setProperty (ModelIds::bpm, row.bpmAfter, nullptr);
        for (int i = 0; i < 4; ++i)
            rig.block (1000);

        EXPECT_EQ (rig.heard(), (std::vector<int> { 1, -1 }));
        EXPECT_EQ (rig.clip().getPlayer().getNumHangingNotes(), 0);
    }
}

// Turning recording on restarts the playing clips; a take whose first note comes in that same
// block starts there, and on an exclusive track its start stops the clip that played.
TEST (NoteBalance, TakeStartingInTheBlockOfTheRecordRestartStopsTheExclusiveClip)
{
    OneClip rig (480.0);
    rig.project.trackTree (0).setProperty (ModelIds::arm, true, nullptr);
    rig.startWithTheClipPlaying();
    for (int i = 0; i < 8; ++i)
        rig.block (512);
    ASSERT_TRUE (rig.clip().isPlaying());

    rig.playheadTree().setProperty (ModelIds::record, true, nullptr);
    rig.block (512, single (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 10));

    EXPECT_TRUE (rig.project.track (0).getRecorder().isRecording());
    EXPECT_FALSE (rig.clip().isPlaying());
    EXPECT_FALSE (rig.clip().isLaunched());
}

// A take armed to start on the next bar raises neither its record nor its waiting flag; turning
// recording off before that bar still ends it, so it neither starts later nor blocks the next.
TEST (NoteBalance, RecordOffEndsATakeWaitingForItsQuantisedStart)
{
    OneClip rig (480.0);
    rig.project.trackTree (0).setProperty (ModelIds::arm, true, nullptr);
    rig.project.trackTree (0).getChildWithName (ModelIds::RECORDER).setProperty (ModelIds::startMode, 1, nullptr);
    auto& recorder = rig.project.track (0).getRecorder();
    rig.playheadTree().setProperty (ModelIds::play, true, nullptr);
    for (int i = 0; i < 4; ++i)
        rig.block (512);

    rig.playheadTree().setProperty (ModelIds::record, true, nullptr);
    rig.block (512);
    ASSERT_TRUE (recorder.isBusy());
    ASSERT_EQ (recorder.getStartTick(), 3840.0);

    // It ends at the window end of the moment: in the block after the next.
    rig.playheadTree().setProperty (ModelIds::record, false, nullptr);
    rig.block (512);
    rig.block (512);
    EXPECT_FALSE (recorder.isBusy());

    // 4000 ticks at 120 bpm: past the bar where it would have begun.
    for (int i = 0; i < 400 && rig.project.playhead.getWindowStart() < 4000.0; ++i)
        rig.block (512);
    EXPECT_FALSE (recorder.isRecording());
    EXPECT_FALSE (recorder.isBusy());
}
