// SPDX-License-Identifier: GPL-3.0-or-later
// The track list: tracks following TRACK_LIST, the master mix and gain, record enabling, and
// the audio thread walking the tracks while the message thread changes them.
#include "EngineTestSupport.h"

#include "model/AudioPropertyWrapper.h"

#include <thread>

using namespace EngineTest;

namespace
{
// Builds a clip holding a single note 60, on at 0.0 and off at 480.0, inside a loop whose length
// argument is 3840.0; the record-enable test only counts these clips, so their contents do not
// matter there.
juce::ValueTree makeShortNoteClip()
{
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);
    return ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, 3840.0, 0.0), ModelDefaults::createTimeSig(), 0);
}

// Reads recordEnable from the PLAYHEAD node under the root; an absent property yields a void
// juce::var, which converts to false.
bool recordEnable (const Project& project)
{
    return project.root.getChildWithName (ModelIds::PLAYHEAD)[ModelIds::recordEnable];
}
} // namespace

// Levels add in the master mix: 0.1 + 0.2 = 0.3, then with the new track at index 1 set to 0.4 the
// sum is 0.1 + 0.4 + 0.2 = 0.7, and removing index 0 leaves 0.4 + 0.2 = 0.6.
TEST (TrackList, TrackAddedAtAnIndexTakesThatPlaceAndIsMixedInFromTheNextBlock)
{
    Project project (makeRoot ({ probeTrack(), probeTrack() }));
    project.prepare();
    probeOf (project.trackTree (0))->level = 0.1f;
    probeOf (project.trackTree (1))->level = 0.2f;
    EXPECT_NEAR (project.render().getSample (0, 0), 0.3f, 1.0e-6f);

    // Inserting at index 1 pushes the old second track to index 2, so trackTree (1) now names the
    // new probe.
    project.trackListTree().addChild (probeTrack(), 1, nullptr);
    probeOf (project.trackTree (1))->level = 0.4f;

    ASSERT_EQ (project.trackList.getNumTracks(), 3);
    // Each engine track must wrap the TRACK node at the same index, so list order follows
    // TRACK_LIST after the insert.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (project.track (i).getTree(), project.trackTree (i)) << i;
    EXPECT_NEAR (project.render().getSample (1, 0), 0.7f, 1.0e-6f);

    project.trackListTree().removeChild (0, nullptr);
    ASSERT_EQ (project.trackList.getNumTracks(), 2);
    EXPECT_EQ (project.track (0).getTree(), project.trackTree (0));
    EXPECT_NEAR (project.render().getSample (0, 0), 0.6f, 1.0e-6f);
}

// A moved TRACK node takes its track along, and every track is still mixed.
TEST (TrackList, TracksFollowTheirNodesWhenTRACK_LISTIsReordered)
{
    Project project (makeRoot ({ probeTrack(), probeTrack(), probeTrack() }));
    project.prepare();
    for (int i = 0; i < 3; ++i)
        probeOf (project.trackTree (i))->level = 0.1f * (float) (i + 1);
    // The address is kept to show that moveChild (0, 2) moves the same track object to the end
    // rather than building a new one; the sum 0.1 + 0.2 + 0.3 = 0.6 shows none is dropped.
    auto* first = &project.track (0);

    project.trackListTree().moveChild (0, 2, nullptr);

    ASSERT_EQ (project.trackList.getNumTracks(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (project.track (i).getTree(), project.trackTree (i)) << i;
    EXPECT_EQ (&project.track (2), first);
    EXPECT_NEAR (project.render().getSample (0, 0), 0.6f, 1.0e-6f);
}

TEST (TrackList, RemovedTrackNoLongerReactsToItsNode)
{
    Project project (makeRoot ({ probeTrack(), probeTrack() }));
    auto removed = project.trackTree (0);
    const auto node = pluginNodeOf (removed);

    // Removed through the undo manager so that undo() below can restore the node.
    project.trackListTree().removeChild (removed, &project.undoManager);
    removed.setProperty (ModelIds::pluginName, "Probe B", nullptr);
    EXPECT_EQ (pluginNodeOf (removed), node) << "a removed track must not load plugins";

    // Brought back by undo, the node gets a new track of its own, which replaces the plugin.
    removed.setProperty (ModelIds::pluginName, "Probe A", nullptr);
    project.undoManager.undo();
    ASSERT_EQ (project.trackList.getNumTracks(), 2);
    EXPECT_EQ (project.track (0).getTree(), removed);
    // A different graph node together with a non-null probe shows the restored track loaded the
    // "Probe A" set while the node was detached.
    EXPECT_NE (pluginNodeOf (removed), node);
    EXPECT_NE (probeOf (removed), nullptr);
}

TEST (TrackList, WithoutTracksTheOutputIsSilentAndNoClipPlays)
{
    Project project (makeRoot());
    project.prepare();
    // The buffer is filled with 1.0 and a note-on is supplied so that silence and an empty MIDI
    // buffer prove the list clears its inputs rather than passing them through.
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int channel : { 0, 1 })
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, blockSize);
    juce::MidiBuffer midi = single (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));

    project.trackList.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (project.trackList.findLongestPlayingClip(), nullptr);
    EXPECT_FALSE (project.trackList.hasPlayingClipLongerThanBar());
    EXPECT_EQ (project.trackList.getArmedTrack(), nullptr);
}

TEST (TrackList, MasterGainFollowsTheDecibelLawWithSilenceAtMinusHundred)
{
    struct Case
    {
        double decibels;
        float factor;
    };

    // Factors follow 10^(dB/20): -6 dB gives 10^-0.3, about 0.501, and -99.9 dB gives 10^-4.995,
    // while -100 dB and anything lower map to exactly zero.
    const Case cases[] = {
        { 0.0, 1.0f },
        { -6.0, std::pow (10.0f, -0.3f) },
        { -60.0, 0.001f }, // a track would be silent here, the master is not
        { -99.9, std::pow (10.0f, -4.995f) },
        { -100.0, 0.0f },
        { -150.0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.decibels);
        Project project (makeRoot ({ probeTrack() }));
        project.trackListTree().setProperty (ModelIds::gain, c.decibels, nullptr);
        project.prepare();

        // The first block after prepare is already at the target on its first and last samples, so
        // a gain stored before prepare is applied without a ramp.
        const auto first = project.render();
        EXPECT_NEAR (first.getSample (0, 0), probeLevel * c.factor, 1.0e-7f);
        EXPECT_NEAR (first.getSample (1, blockSize - 1), probeLevel * c.factor, 1.0e-7f);
        if (c.factor == 0.0f)
            EXPECT_EQ (first.getMagnitude (0, blockSize), 0.0f);
    }
}

TEST (TrackList, MasterGainChangeRampsOverThirtyMilliseconds)
{
    Project project (makeRoot ({ probeTrack() }));
    project.prepare();
    // One block at 0 dB first, so the change below starts from a settled gain of 1.
    project.render();

    project.trackListTree().setProperty (ModelIds::gain, -100.0, nullptr);
    juce::AudioBuffer<float> output (2, 4 * blockSize);
    // Channel 0 of each block is copied end to end, giving one continuous span of 4 * blockSize
    // samples.
    for (int i = 0; i < 4; ++i)
        output.copyFrom (0, i * blockSize, project.render(), 0, 0, blockSize);

    EXPECT_NEAR (output.getSample (0, 0), probeLevel, 0.001f);
    // The ramp is linear in the gain factor: about half the level near sample 719 and exactly zero
    // from sample 1440, which is 30 ms if the prepared rate is 48 kHz.
    EXPECT_NEAR (output.getSample (0, 719), probeLevel * 0.5f, 0.001f);
    EXPECT_GT (output.getSample (0, 1438), 0.0f);
    EXPECT_EQ (output.getSample (0, 1440), 0.0f);
    EXPECT_EQ (output.getMagnitude (0, 1440, 4 * blockSize - 1440), 0.0f);

    // reset() ends a ramp at once.
    project.trackListTree().setProperty (ModelIds::gain, 0.0, nullptr);
    project.render();
    project.trackListTree().setProperty (ModelIds::gain, -100.0, nullptr);
    project.render (); // the audio thread takes the new target
    // Only the next render shows the effect: with the target already taken, reset() jumps to -100
    // dB, so that whole block is silent instead of ramping.
    project.trackList.reset();
    EXPECT_EQ (project.render().getMagnitude (0, blockSize), 0.0f);
}

TEST (TrackList, RecordIsEnabledWhileTheArmedTrackHoldsFewerThanFourClips)
{
    Project project (makeRoot ({ probeTrack(), probeTrack() }));
    AudioPropertyWrapperFlusher::flushNow(); // the first track's disarming reaches the tree
    auto clips = project.trackTree (1).getChildWithName (ModelIds::CLIP_LIST);

    // Only a change computes it; a project keeps its stored value until then.
    clips.appendChild (makeShortNoteClip(), nullptr);
    // Track 1 is the armed one; with one clip it stays below the limit of four.
    EXPECT_TRUE (recordEnable (project));
    clips.appendChild (makeShortNoteClip(), nullptr);
    clips.appendChild (makeShortNoteClip(), nullptr);
    EXPECT_TRUE (recordEnable (project)) << "3 clips";
    clips.appendChild (makeShortNoteClip(), nullptr);
    EXPECT_FALSE (recordEnable (project)) << "4 clips";
    clips.removeChild (2, nullptr);
    EXPECT_TRUE (recordEnable (project)) << "3 clips again";

    // Clips of a track that is not armed do not count.
    auto otherClips = project.trackTree (0).getChildWithName (ModelIds::CLIP_LIST);
    for (int i = 0; i < 4; ++i)
        otherClips.appendChild (makeShortNoteClip(), nullptr);
    EXPECT_TRUE (recordEnable (project));

    // Arming the full track disables recording; once the tree follows, the list agrees.
    project.trackTree (0).setProperty (ModelIds::arm, true, nullptr);
    // Setting arm on the tree recomputes at once, before any flush; the flush only brings the
    // list's own state in line.
    EXPECT_FALSE (recordEnable (project));
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_FALSE (recordEnable (project));

    project.trackTree (0).setProperty (ModelIds::arm, false, nullptr);
    EXPECT_FALSE (recordEnable (project)) << "no armed track";
    project.trackTree (1).setProperty (ModelIds::arm, true, nullptr);
    EXPECT_TRUE (recordEnable (project));

    // A scene snapshot's arm below the list also recomputes it.
    project.root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::recordEnable, false, nullptr);
    project.trackTree (0).getChildWithName (ModelIds::TRACK_SNAP_LIST).getChild (0).setProperty (ModelIds::arm, true, nullptr);
    EXPECT_TRUE (recordEnable (project));

    // Index 1 is the armed track, so afterwards no track is armed and recording is disabled.
    project.trackListTree().removeChild (1, nullptr);
    EXPECT_FALSE (recordEnable (project)) << "the armed track is gone";
}

// The audio thread renders blocks and walks the tracks, as the recorder and the scene list do,
// while the message thread adds and removes tracks and changes gains. Run under the sanitizers
// this shows use of freed tracks, snapshots or graph nodes, and races on the hand-overs.
TEST (TrackList, AudioThreadRendersWhileTracksAndGainsChange)
{
    Project project (makeRoot ({ probeTrack(), probeTrack() }));
    project.prepare();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };

    // The thread plays a running device.
    project.playhead.setDeviceRunning (true);
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Space is reserved up front so adding events in the loop does not grow the buffer.
        midi.ensureSize (4096);
        int note = 0;

        while (! stop.load())
        {
            buffer.clear();
            midi.clear();
            // A note-on at 0 and a note-off at half a block; notes cycle through 40 to 79 so each
            // block carries a fresh pair.
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + note, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 40 + note), blockSize / 2);
            note = (note + 1) % 40;

            project.trackList.processBlock (buffer, midi);

            // The results are discarded; these calls exist only to read the tracks concurrently
            // with the message thread, and getTrack may yield null while the list changes.
            for (int i = 0; i < project.trackList.getNumTracks(); ++i)
                if (auto* track = project.trackList.getTrack (i))
                    track->getClipList().getNumClips();
            project.trackList.getArmedTrack();
            project.trackList.findLongestPlayingClip();
            project.trackList.hasPlayingClipLongerThanBar();

            if (! std::isfinite (buffer.getSample (0, blockSize - 1)))
                finite = false;
            ++blocks;
        }
    });

    // A fixed seed makes the sequence of edits repeatable between runs.
    juce::Random random (20240611);
    for (int step = 0; step < 150; ++step)
    {
        auto list = project.trackListTree();
        // A track is always added when fewer than two remain and never past five, so after each
        // step the list holds one to five tracks and the nextInt calls below get a positive bound.
        if (list.getNumChildren() < 5 && (list.getNumChildren() < 2 || random.nextBool()))
            list.addChild (probeTrack (random.nextBool() ? "Probe A" : "Probe B"), random.nextInt (list.getNumChildren() + 1), nullptr);
        else
            list.removeChild (random.nextInt (list.getNumChildren()), nullptr);

        // Master gain spans 0 to -120 dB, crossing the -100 dB silence point; track gain spans 0
        // to -70 dB and pan -1 to 1.
        list.setProperty (ModelIds::gain, -random.nextDouble() * 120.0, nullptr);
        auto track = list.getChild (random.nextInt (list.getNumChildren()));
        track.setProperty (ModelIds::gain, -random.nextDouble() * 70.0, nullptr);
        track.setProperty (ModelIds::pan, random.nextDouble() * 2.0 - 1.0, nullptr);
        if (random.nextInt (10) == 0)
            list.setProperty (ModelIds::panic, true, nullptr);
        // Pushes the wrapped properties through every step, so the audio side sees each change
        // before the next.
        AudioPropertyWrapperFlusher::flushNow();

        // Waits for two more blocks, so each edit is rendered before the next one; the assertion
        // fails if the audio thread stops advancing.
        const auto reached = blocks.load() + 2;
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return blocks.load() >= reached; })) << "the audio thread stalled";
    }

    stop = true;
    audio.join();
    // Turned off only after join, so the thread never renders with a stopped device.
    project.playhead.setDeviceRunning (false);

    EXPECT_TRUE (finite.load());
    // After every edit, the engine list still mirrors TRACK_LIST in both count and order.
    EXPECT_EQ (project.trackList.getNumTracks(), project.trackListTree().getNumChildren());
    for (int i = 0; i < project.trackList.getNumTracks(); ++i)
        EXPECT_EQ (project.track (i).getTree(), project.trackTree (i));
}
