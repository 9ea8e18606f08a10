// SPDX-License-Identifier: GPL-3.0-or-later
// A track's clip list driven block by block: launches, stops and loop wraps on their grid
// points, exclusive tracks, the transport's restart and stop, notes at the loop's end, and clip
// deletion.
#include "ClipListRig.h"

#include <tuple>

TEST (ClipList, LaunchesStopsAndLoopWrapsLandOnTheSampleOfTheirTick)
{
    // Sizes whose blocks end exactly on grid points (735 at 44.1 kHz, 1000 and 2000 at 48 and
    // 96 kHz), odd sizes, and powers of two.
    const int sizes[] = { 32, 33, 127, 441, 512, 735, 1000, 1024, 1470, 2000, 2047, 2048 };
    const double rates[] = { 44100.0, 48000.0, 96000.0 };

    for (const auto rate : rates)
        for (const auto size : sizes)
            for (int grid = 0; grid <= 11; ++grid)
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, " << size << " samples, grid " << grid);
                Rig rig (rate, size);
                rig.clipsTree.appendChild (makeClip (grid), nullptr);
                rig.startTransport();
                rig.runUntil (1000.0);

                const auto launchAt = MusicalTime::quantiseUp (grid, rig.project.playhead.getWindowEnd(), rig.project.playhead.getTimeSig(), 100);
                rig.clip (0).setProperty (ModelIds::launch, true, nullptr);
                rig.runUntil (launchAt + 2 * loopLength + 700.0);
                EXPECT_TRUE (rig.list->getClip (0)->isPlaying());

                const auto stopAt = MusicalTime::quantiseUp (grid, rig.project.playhead.getWindowEnd(), rig.project.playhead.getTimeSig(), 100);
                rig.clip (0).setProperty (ModelIds::launch, false, nullptr);
                rig.runUntil (stopAt + 10.0);

                EXPECT_FALSE (rig.list->getClip (0)->isPlaying());
                EXPECT_EQ (rig.list->getNumPlaying(), 0);
                expectOnTheirSamples (rig, expectedNotes (launchAt, stopAt));
                if (testing::Test::HasFailure())
                    std::cerr << "launch " << launchAt << " stop " << stopAt << " first " << (rig.out.empty() ? -1.0 : rig.out[0].sample / rig.samplesPerTick()) << "\n";
                if (testing::Test::HasFailure())
                    return;
            }
}

TEST (ClipList, DeletingAPlayingClipCutsItsNotesAtTheNextBlockStart)
{
    Rig rig (48000.0, 512);
    rig.clipsTree.appendChild (makeClip(), nullptr);
    rig.launchWhileStopped (0);
    rig.startTransport();
    rig.runUntil (100.0); // note 60 sounds from tick 0

    rig.out.clear();
    rig.clipsTree.removeChild (0, nullptr);
    EXPECT_EQ (rig.list->getNumClips(), 0);
    rig.block();

    ASSERT_EQ (rig.out.size(), 1u);
    EXPECT_EQ (rig.out[0].status, 0x80);
    EXPECT_EQ (rig.out[0].note, 60);
    EXPECT_EQ (rig.list->getNumPlaying(), 0);

    // Undo brings it back stopped.
    rig.project.undoManager.undo();
    EXPECT_EQ (rig.list->getNumClips(), 0) << "removed without the undo manager";
}

TEST (ClipList, TwoDeletionsInOneBlockBothArrive)
{
    struct Row
    {
        int mode;
        int first, second; // indexes removed one after the other, before one block
    };
    const Row rows[] = { { 1, 0, 0 }, { 1, 1, 0 }, { 1, 2, 0 }, { 1, 0, 1 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "remove " << row.first << " then " << row.second);
        Rig rig (48000.0, 256, row.mode);
        for (int i = 0; i < 3; ++i)
            rig.clipsTree.appendChild (makeClip (0, 60 + 10 * i), nullptr);
        for (int i = 0; i < 3; ++i)
            rig.launchWhileStopped (i);
        rig.startTransport();
        rig.runUntil (100.0);
        ASSERT_EQ (rig.list->getNumPlaying(), 3);

        const auto a = rig.clip (row.first);
        rig.clipsTree.removeChild (row.first, nullptr);
        const auto b = rig.clip (row.second);
        rig.clipsTree.removeChild (row.second, nullptr);

        rig.out.clear();
        rig.block();

        // Exactly the two removed clips' notes are cut, the remaining one plays on.
        ASSERT_EQ (rig.list->getNumClips(), 1);
        EXPECT_EQ (rig.list->getClip (0)->getTree(), rig.clip (0));
        EXPECT_EQ (rig.list->getNumPlaying(), 1);
        EXPECT_EQ (rig.list->getPlaying (0), rig.list->getClip (0));
        std::vector<int> cut;
        for (const auto& o : rig.out)
            if (o.status == 0x80)
                cut.push_back (o.note);
        std::sort (cut.begin(), cut.end());
        const auto noteOf = [] (const juce::ValueTree& clip) {
            return clip.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP).getChild (0)[ModelIds::byte2];
        };
        std::vector<int> expected { (int) noteOf (a), (int) noteOf (b) };
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (cut, expected);

        // The objects go on the message thread once the block has passed.
        rig.block();
        rig.list->collectRetired();
    }
}

TEST (ClipList, ExclusiveTrackPlaysOneClipAtATime)
{
    Rig rig (48000.0, 512, 0);
    rig.clipsTree.appendChild (makeClip (5, 60), nullptr); // beat grid
    rig.clipsTree.appendChild (makeClip (6, 70), nullptr); // bar grid
    rig.startTransport();
    rig.clip (0).setProperty (ModelIds::launch, true, nullptr);
    rig.runUntil (5000.0);
    ASSERT_TRUE (rig.list->getClip (0)->isPlaying());

    // B launches on the next bar; A plays until then and is cut there.
    rig.out.clear();
    rig.clip (1).setProperty (ModelIds::launch, true, nullptr);
    rig.runUntil (7690.0);
    EXPECT_FALSE (rig.list->getClip (0)->isPlaying());
    EXPECT_FALSE (rig.list->getClip (0)->isLaunched());
    EXPECT_TRUE (rig.list->getClip (1)->isPlaying());
    const auto spt = rig.samplesPerTick();
    bool bStarted = false;
    for (const auto& o : rig.out)
    {
        if (o.note == 70 && o.status == 0x90)
        {
            EXPECT_NEAR (o.sample, 7680.0 * spt, 0.5);
            bStarted = true;
        }
        // A's next pass would begin with note 60 at 7680.
        EXPECT_FALSE (o.note == 60 && o.status == 0x90 && o.sample > 7680.0 * spt - 0.5) << "A played on after B's launch";
    }
    EXPECT_TRUE (bStarted);

    // Launching A then B before either is due leaves only B queued and A unlaunched.
    rig.clip (1).setProperty (ModelIds::launch, false, nullptr);
    rig.runUntil (rig.project.playhead.getWindowEnd() + 3840.0);
    rig.clip (0).setProperty (ModelIds::launch, true, nullptr);
    rig.clip (1).setProperty (ModelIds::launch, true, nullptr);
    rig.block();
    ASSERT_EQ (rig.list->getNumQueued(), 1);
    EXPECT_EQ (rig.list->getQueued (0)->target, rig.list->getClip (1));
    EXPECT_FALSE (rig.list->getClip (0)->isLaunched());
}

TEST (ClipList, IndependentTrackKeepsBothLaunchesAndAStopDoesNotInterruptTheOthers)
{
    Rig rig (48000.0, 512, 1);
    rig.clipsTree.appendChild (makeClip (6, 60), nullptr);
    rig.clipsTree.appendChild (makeClip (6, 70), nullptr);
    rig.startTransport();
    rig.runUntil (100.0);
    rig.clip (0).setProperty (ModelIds::launch, true, nullptr);
    rig.clip (1).setProperty (ModelIds::launch, true, nullptr);
    rig.block();
    EXPECT_EQ (rig.list->getNumQueued(), 2);
    rig.runUntil (3850.0);
    EXPECT_EQ (rig.list->getNumPlaying(), 2);

    // A stop of clip 0 at the next bar leaves clip 1 rendering on from that tick.
    rig.out.clear();
    rig.clip (0).setProperty (ModelIds::launch, false, nullptr);
    rig.runUntil (7680.0 + 1000.0);
    EXPECT_EQ (rig.list->getNumPlaying(), 1);
    bool clip1AtBar = false;
    for (const auto& o : rig.out)
    {
        EXPECT_FALSE (o.note == 60 && o.status == 0x90 && o.sample > 7680.0 * rig.samplesPerTick() - 0.5);
        clip1AtBar = clip1AtBar || (o.note == 70 && o.status == 0x90 && std::abs (o.sample - 7680.0 * rig.samplesPerTick()) <= 0.5);
    }
    EXPECT_TRUE (clip1AtBar);
}

TEST (ClipList, TransportStopSilencesAndRestartResumesOnTheLoopGrid)
{
    Rig rig (44100.0, 441);
    rig.clipsTree.appendChild (makeClip(), nullptr);
    rig.launchWhileStopped (0);
    rig.startTransport();
    rig.runUntil (200.0);

    rig.out.clear();
    rig.stopTransport();
    rig.block();
    ASSERT_EQ (rig.out.size(), 1u);
    EXPECT_EQ (rig.out[0].status, 0x80);
    EXPECT_FALSE (rig.list->getClip (0)->isPlaying());
    EXPECT_TRUE (rig.list->getClip (0)->isLaunched());
    EXPECT_EQ (rig.list->getNumPlaying(), 1);

    // The transport starts again from tick 0: the clip restarts there in sync.
    rig.out.clear();
    rig.startTransport();
    rig.runUntil (2000.0);
    EXPECT_TRUE (rig.list->getClip (0)->isPlaying());
    expectOnTheirSamples (rig, { { 0.0, { 0x90, 60 } }, { 480.0, { 0x80, 60 } }, { 1920.0, { 0x90, 64 } } });
}

TEST (ClipList, LaunchWhileStoppedJoinsThePlayingSetAndSoundsFromTheStart)
{
    Rig rig (48000.0, 512);
    rig.clipsTree.appendChild (makeClip (6), nullptr);
    rig.clip (0).setProperty (ModelIds::launch, true, nullptr);
    rig.block();
    EXPECT_EQ (rig.list->getNumPlaying(), 1);
    EXPECT_FALSE (rig.list->getClip (0)->isPlaying());
    EXPECT_TRUE (rig.list->getClip (0)->isLaunched());
    EXPECT_TRUE (rig.out.empty());
}

TEST (ClipList, EventsBehindTheBlockAreDueAtItsStart)
{
    // Events queued for ticks the playhead has already passed must neither wait forever nor
    // hold back the events behind them.
    Rig rig (48000.0, 512, 1);
    rig.clipsTree.appendChild (makeClip (0, 60), nullptr);
    rig.clipsTree.appendChild (makeClip (0, 70), nullptr);
    rig.startTransport();
    rig.runUntil (2000.0);

    rig.list->addEvent ({ { ClipEvent::Type::launch, 10.0, rig.list->getClip (0) } });
    rig.list->addEvent ({ { ClipEvent::Type::launch, 20.0, rig.list->getClip (1) } });
    const auto blockStart = rig.project.playhead.getWindowStart();
    rig.out.clear();
    rig.block();
    EXPECT_EQ (rig.list->getNumQueued(), 0);
    EXPECT_EQ (rig.list->getNumPlaying(), 2);
    // Started at the block's start (less the half sample by which every block reaches back).
    const auto half = MusicalTime::samplesToTicks (0.5, rig.project.playhead.getTempo());
    EXPECT_DOUBLE_EQ (rig.list->getClip (0)->getPlayer().getStartTicks(), blockStart - half);
    EXPECT_DOUBLE_EQ (rig.list->getClip (1)->getPlayer().getStartTicks(), blockStart - half);
}

TEST (ClipList, OffsetsFollowATempoChange)
{
    // After a tempo change the samples already played were counted at the old tempo; a note is
    // placed by its distance to the block's first tick.
    Rig rig (48000.0, 500);
    rig.clipsTree.appendChild (makeClip (6), nullptr);
    rig.startTransport();
    rig.runUntil (1000.0);
    rig.project.root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::bpm, 90, nullptr);
    rig.clip (0).setProperty (ModelIds::launch, true, nullptr);

    while (rig.project.playhead.getWindowEnd() <= 3840.0)
        rig.block();
    ASSERT_LE (rig.project.playhead.getWindowStart(), 3840.0);
    // The block that holds tick 3840.
    rig.midi.clear();
    const auto start = rig.project.playhead.getWindowStart();
    rig.buffer.clear();
    rig.list->processBlock (rig.buffer, rig.midi);
    ASSERT_FALSE (rig.midi.isEmpty());
    const auto expected = (int) std::round (MusicalTime::ticksToSamples (3840.0 - start, rig.project.playhead.getTempo()));
    for (const auto metadata : rig.midi)
        if (metadata.getMessage().isNoteOn())
            EXPECT_EQ (metadata.samplePosition, expected);
}

// A QUANTIZER change while the clip plays reaches the audio thread as a new pattern from the
// next block on: the note moves onto the new grid in the passes that follow.
TEST (ClipList, AQuantisationChangeWhilePlayingMovesTheNotesFromTheNextBlock)
{
    Rig rig (48000.0, 480);
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 60), 400.0);
    rig.clipsTree.appendChild (ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, loopLength, 0.0),
                                                          ModelDefaults::createTimeSig(), 0),
                               nullptr);
    rig.startTransport();
    rig.clip (0).setProperty (ModelIds::launch, true, nullptr);
    rig.runUntil (loopLength + 1000.0);

    // One quarter-note grid: the note at 100 moves to each pass's start.
    rig.clip (0).getChildWithName (ModelIds::QUANTIZER).setProperty (ModelIds::quantization, 5, nullptr);
    rig.runUntil (3 * loopLength + 1000.0);

    std::vector<double> noteOns;
    for (const auto& o : rig.out)
        if (o.status == 0x90)
            noteOns.push_back (o.sample / rig.samplesPerTick());
    ASSERT_EQ (noteOns.size(), 4u);
    EXPECT_NEAR (noteOns[0], 100.0, 0.5);
    EXPECT_NEAR (noteOns[1], loopLength + 100.0, 0.5);
    EXPECT_NEAR (noteOns[2], 2 * loopLength, 0.5);
    EXPECT_NEAR (noteOns[3], 3 * loopLength, 0.5);
}

// A note whose note-off lies at or past the loop's end (a take closes held notes there, a grid
// can move an end past it, a file can hold one) ends at the loop end, before the next pass's
// events at the loop start: no key rings across the wrap.
TEST (ClipList, ANoteEndingAtOrPastTheLoopEndEndsThere)
{
    constexpr double threeBeats = 2880.0;
    struct Case
    {
        const char* name;
        double end60, end64;
        int grid;
    };
    const Case cases[] = {
        { "ended at the loop end", threeBeats, 500.0, 0 },
        { "moved past it by the grid", 2500.0, 2000.0, 4 },
        { "past it in the file", 5000.0, 500.0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig (48000.0, 480);
        juce::MidiMessageSequence notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0.0);
        notes.addEvent (juce::MidiMessage::noteOff (1, 64), c.end64);
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 1000.0);
        notes.addEvent (juce::MidiMessage::noteOff (1, 60), c.end60);
        notes.sort();
        auto clip = ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, threeBeats, 0.0), ModelDefaults::createTimeSig(), 0);
        auto quantizer = clip.getChildWithName (ModelIds::QUANTIZER);
        quantizer.setProperty (ModelIds::quantization, c.grid, nullptr);
        quantizer.setProperty (ModelIds::adjustNoteStart, false, nullptr);
        quantizer.setProperty (ModelIds::adjustNoteEnd, true, nullptr);
        rig.clipsTree.appendChild (clip, nullptr);

        rig.launchWhileStopped (0);
        rig.startTransport();
        rig.runUntil (3 * threeBeats + 100.0);

        // Per pass: 64 struck at 0, 60 at 1000; each ends at its own end, or at the loop end
        // where that comes first (with the grid of one bar both ends move to 3840).
        const auto cut = [&] (double end) { return c.grid == 4 || end >= threeBeats ? threeBeats : end; };
        std::vector<std::tuple<double, int, int>> expected;
        for (int pass = 0; pass < 3; ++pass)
        {
            const auto p = pass * threeBeats;
            expected.push_back ({ p, 0x90, 64 });
            expected.push_back ({ p + cut (c.end64), 0x80, 64 });
            expected.push_back ({ p + 1000.0, 0x90, 60 });
            expected.push_back ({ p + cut (c.end60), 0x80, 60 });
        }
        expected.push_back ({ 3 * threeBeats, 0x90, 64 });
        // At one place note-offs come first, then note-ons.
        const auto order = [] (const std::tuple<double, int, int>& a, const std::tuple<double, int, int>& b) {
            return std::make_tuple (std::get<0> (a), std::get<1> (a) == 0x90, std::get<2> (a))
                   < std::make_tuple (std::get<0> (b), std::get<1> (b) == 0x90, std::get<2> (b));
        };
        std::sort (expected.begin(), expected.end(), order);

        std::vector<std::tuple<double, int, int>> played;
        for (const auto& o : rig.out)
            played.push_back ({ std::round (o.sample / rig.samplesPerTick()), o.status, o.note });
        EXPECT_TRUE (std::is_sorted (played.begin(), played.end(), [] (const auto& a, const auto& b) {
            return std::get<0> (a) == std::get<0> (b) && std::get<1> (a) == 0x80 && std::get<1> (b) == 0x90;
        })) << "a note-on before a note-off at the same place";
        std::sort (played.begin(), played.end(), order);
        EXPECT_EQ (played, expected);
    }
}

namespace
{
// One bar in 4/4 holding one long note, 0-3000.
juce::ValueTree sustainedClip (int note)
{
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, note), 3000.0);
    return ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, loopLength, 0.0), ModelDefaults::createTimeSig(), 0);
}
} // namespace

// Turning recording on restarts the playing clips on the loop grid. A clip that already plays
// on it keeps its sounding notes; only one that changes phase (a take, placed where it was
// played) has its notes cut, as it could strike them again elsewhere.
TEST (ClipList, TurningRecordingOnCutsTheNotesOfOnlyTheClipsWhosePhaseMoves)
{
    Rig rig (48000.0, 480, 1);
    rig.clipsTree.appendChild (sustainedClip (60), nullptr);
    rig.launchWhileStopped (0);
    rig.startTransport();
    rig.runUntil (1000.0);

    // A take's clip: its tick 0 where the take began, off the loop grid.
    const auto takeStart = rig.project.playhead.getWindowStart();
    rig.list->addRecordedClip (std::make_unique<Clip> (sustainedClip (70), &rig.project.undoManager, rig.project.playhead, rig.list.get()),
                               takeStart, takeStart + loopLength);
    rig.runUntil (2000.0);
    ASSERT_EQ (rig.list->getNumPlaying(), 2);

    rig.list->requestRestart();
    const auto restartAt = rig.project.playhead.getWindowStart();
    rig.runUntil (loopLength + 500.0);

    const auto spt = rig.samplesPerTick();
    std::map<int, std::vector<std::pair<int, double>>> byNote;
    for (const auto& o : rig.out)
        byNote[o.note].push_back ({ o.status, o.sample / spt });

    // In phase: struck at 0, ended at 3000, struck again at the next pass.
    ASSERT_EQ (byNote[60].size(), 3u);
    EXPECT_EQ (byNote[60][0].first, 0x90);
    EXPECT_EQ (byNote[60][1].first, 0x80);
    EXPECT_NEAR (byNote[60][1].second, 3000.0, 0.5) << "cut at the restart";
    EXPECT_EQ (byNote[60][2].first, 0x90);
    EXPECT_NEAR (byNote[60][2].second, loopLength, 0.5);

    // Moved onto the grid: cut at the restart, struck again at the next pass.
    ASSERT_EQ (byNote[70].size(), 3u);
    EXPECT_EQ (byNote[70][0].first, 0x90);
    EXPECT_NEAR (byNote[70][0].second, takeStart, 0.5);
    EXPECT_EQ (byNote[70][1].first, 0x80);
    EXPECT_NEAR (byNote[70][1].second, restartAt, 0.5);
    EXPECT_EQ (byNote[70][2].first, 0x90);
    EXPECT_NEAR (byNote[70][2].second, loopLength, 0.5);
}

// A moved CLIP node takes its clip along: the list hands the clips out in CLIP_LIST order, and
// a clip playing before the move plays on.
TEST (ClipList, ClipsFollowTheirNodesWhenCLIP_LISTIsReordered)
{
    Rig rig (48000.0, 256, 1);
    for (int i = 0; i < 3; ++i)
        rig.clipsTree.appendChild (makeClip (0, 60 + 10 * i), nullptr);
    rig.launchWhileStopped (0);
    rig.startTransport();
    rig.runUntil (100.0);
    auto* playing = rig.list->getPlaying (0);
    ASSERT_NE (playing, nullptr);

    rig.clipsTree.moveChild (0, 2, nullptr);
    rig.block();

    ASSERT_EQ (rig.list->getNumClips(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (rig.list->getClip (i)->getTree(), rig.clip (i)) << "index " << i;
    EXPECT_EQ (rig.list->getClip (2), playing);
    EXPECT_TRUE (playing->isPlaying());
}
