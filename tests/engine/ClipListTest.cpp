// SPDX-License-Identifier: GPL-3.0-or-later
// A track's clip list driven block by block: launches, stops and loop wraps on their grid
// points, exclusive tracks, the transport's restart and stop, and clip deletion.
#include "EngineTestSupport.h"

#include "engine/ClipList.h"
#include "model/MusicalTime.h"

#include <cmath>
#include <atomic>
#include <map>
#include <thread>
#include <tuple>

using namespace EngineTest;

namespace
{
constexpr double loopLength = 3840.0;

// One bar in 4/4: notes 60 (0-480) and 64 (1920-2400).
juce::ValueTree makeClip (int launchQuantization = 0, int note = 60)
{
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, note), 480.0);
    notes.addEvent (juce::MidiMessage::noteOn (1, note + 4, (juce::uint8) 100), 1920.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, note + 4), 2400.0);
    auto clip = ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, loopLength, 0.0), ModelDefaults::createTimeSig(), 0);
    clip.setProperty (ModelIds::launchQuantization, launchQuantization, nullptr);
    return clip;
}

struct Out
{
    double sample; // absolute: sample of the block's first tick + offset
    int status;
    int note;
};

// A clip list of its own on the project's track, with the playhead advanced after each block
// as the root processor does.
struct Rig
{
    Rig (double rate, int size, int mode = 0)
        : numSamples (size)
    {
        project.prepare (rate, size);
        project.trackTree (0).setProperty (ModelIds::mode, mode, nullptr);
        list = std::make_unique<ClipList> (clipsTree, &project.undoManager, project.playhead, project.track (0));
    }

    ~Rig() { list.reset(); }

    void startTransport()
    {
        project.root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::play, true, nullptr);
        list->requestRestart();
        block(); // the restart empties the queue: launches come after it
    }

    void stopTransport()
    {
        project.root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::play, false, nullptr);
        list->requestStop();
    }

    double samplesPerTick() const { return MusicalTime::ticksToSamples (1.0, project.playhead.getTempo()); }

    void block()
    {
        buffer.clear();
        midi.clear();
        const auto start = project.playhead.getWindowStart();
        list->processBlock (buffer, midi);
        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            if (m.isNoteOnOrOff())
                out.push_back ({ std::round (start * samplesPerTick()) + metadata.samplePosition,
                                 m.isNoteOn() ? 0x90 : 0x80,
                                 m.getNoteNumber() });
        }
        juce::MidiBuffer clock;
        project.playhead.processBlock (buffer, clock);
    }

    // Renders every block that starts before the tick.
    void runUntil (double tick)
    {
        while (project.playhead.getWindowStart() < tick)
            block();
    }

    // Launched while the transport stops: the clip joins the playing set at tick 0.
    void launchWhileStopped (int index)
    {
        clip (index).setProperty (ModelIds::launch, true, nullptr);
        block();
    }

    juce::ValueTree clip (int index) const { return clipsTree.getChild (index); }

    Project project { makeRoot ({ probeTrack() }) };
    juce::ValueTree clipsTree = ModelDefaults::createClipList();
    std::unique_ptr<ClipList> list;
    int numSamples;
    juce::AudioBuffer<float> buffer { 2, numSamples };
    juce::MidiBuffer midi;
    std::vector<Out> out;
};

// The notes that one clip started in sync at `from` and stopped at `to` plays.
std::vector<std::pair<double, std::pair<int, int>>> expectedNotes (double from, double to, int note = 60)
{
    const std::pair<double, std::pair<int, int>> pass[] = {
        { 0.0, { 0x90, note } }, { 480.0, { 0x80, note } }, { 1920.0, { 0x90, note + 4 } }, { 2400.0, { 0x80, note + 4 } }
    };
    std::vector<std::pair<double, std::pair<int, int>>> result;
    std::map<int, bool> sounding;
    for (double p = std::floor (from / loopLength) * loopLength; p < to; p += loopLength)
        for (const auto& e : pass)
        {
            const auto t = p + e.first;
            // A clip started in sync halfway through a note does not end the note it never
            // struck.
            if (t >= from && t < to && (e.second.first == 0x90 || sounding[e.second.second]))
            {
                result.push_back ({ t, e.second });
                sounding[e.second.second] = e.second.first == 0x90;
            }
        }
    // Notes still sounding at the stop are cut at its tick.
    for (const auto& [n, on] : sounding)
        if (on)
            result.push_back ({ to, { 0x80, n } });
    return result;
}

void expectOnTheirSamples (const Rig& rig, const std::vector<std::pair<double, std::pair<int, int>>>& expected)
{
    ASSERT_EQ (rig.out.size(), expected.size());
    std::vector<bool> used (expected.size(), false);
    const auto spt = rig.samplesPerTick();

    for (const auto& o : rig.out)
    {
        bool found = false;
        for (size_t i = 0; i < expected.size() && ! found; ++i)
        {
            // The nearest sample of the tick (either neighbour of an exact half).
            if (! used[i] && expected[i].second.first == o.status && expected[i].second.second == o.note
                && std::abs (o.sample - expected[i].first * spt) <= 0.5 + 1e-6)
                found = used[i] = true;
        }
        EXPECT_TRUE (found) << "unexpected " << std::hex << o.status << std::dec << " " << o.note << " at sample " << o.sample;
    }
}
} // namespace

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
        rig.list->timerCallback();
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
    EXPECT_EQ (rig.list->getQueued (0)->clip, rig.list->getClip (1));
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

    rig.list->addEvent ({ ClipEvent::launch, 10.0, rig.list->getClip (0) });
    rig.list->addEvent ({ ClipEvent::launch, 20.0, rig.list->getClip (1) });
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

// The audio thread renders blocks while the message thread adds, launches, stops and deletes
// clips. Run under the sanitizers this shows use of freed clips or snapshots and races on
// the hand-overs.
TEST (ClipList, AudioThreadRendersWhileClipsComeAndGo)
{
    Rig rig (48000.0, 64, 1);
    rig.startTransport();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi, clock;
        midi.ensureSize (4096);
        while (! stop.load())
        {
            midi.clear();
            clock.clear();
            rig.list->processBlock (buffer, midi);
            for (int i = 0; i < rig.list->getNumClips(); ++i)
                if (auto* clip = rig.list->getClip (i))
                    clip->isPlaying();
            rig.project.playhead.processBlock (buffer, clock);
            ++blocks;
        }
    });

    juce::Random random (20261213);
    for (int step = 0; step < 300; ++step)
    {
        const auto numClips = rig.clipsTree.getNumChildren();
        const auto choice = random.nextInt (4);
        if (choice == 0 || numClips == 0)
            rig.clipsTree.appendChild (makeClip (random.nextInt (12), 40 + random.nextInt (40)), nullptr);
        else if (choice == 1)
            rig.clipsTree.removeChild (random.nextInt (numClips), nullptr);
        else
            rig.clip (random.nextInt (numClips)).setProperty (ModelIds::launch, random.nextBool(), nullptr);

        AudioPropertyWrapperFlusher::flushNow();
        rig.list->timerCallback();
        const auto target = blocks.load() + 2;
        while (blocks.load() < target)
            std::this_thread::yield();
    }

    stop = true;
    audio.join();
    EXPECT_EQ (rig.list->getNumClips(), rig.clipsTree.getNumChildren());
}

// The launch queue and the playing set have fixed room, so the audio thread never allocates
// for them: a launch that finds either full is refused and its clip shows as not launched,
// while everything already queued or playing goes on.
TEST (ClipList, ALaunchThatFindsTheQueueOrThePlayingSetFullIsRefused)
{
    Rig rig (48000.0, 512, 1);
    const int room = ClipList::maxQueued;
    ASSERT_EQ (ClipList::maxPlaying, room) << "the test fills the playing set from a full queue";
    for (int i = 0; i < room + 1; ++i)
        rig.clipsTree.appendChild (makeClip (4, 40 + i % 40), nullptr);
    rig.startTransport();
    rig.runUntil (100.0);

    const auto launch = [&] (int i) {
        rig.clip (i).setProperty (ModelIds::launchFromRemote, true, nullptr);
        rig.clip (i).setProperty (ModelIds::launch, true, nullptr);
    };
    const auto launched = [&] (int i) {
        AudioPropertyWrapperFlusher::flushNow();
        return std::make_pair ((bool) rig.clip (i)[ModelIds::launch], (bool) rig.clip (i)[ModelIds::launchFromRemote]);
    };
    const auto notLaunched = std::make_pair (false, false);

    for (int i = 0; i < room; ++i)
        launch (i);
    rig.block();
    EXPECT_EQ (rig.list->getNumQueued(), room);

    launch (room);
    rig.block();
    EXPECT_EQ (rig.list->getNumQueued(), room);
    EXPECT_EQ (launched (room), notLaunched) << "refused by the full queue";
    EXPECT_EQ (launched (room - 1), std::make_pair (true, true));

    // At the bar every queued launch starts; the set is then full.
    rig.runUntil (loopLength + 100.0);
    EXPECT_EQ (rig.list->getNumQueued(), 0);
    EXPECT_EQ (rig.list->getNumPlaying(), room);

    launch (room);
    rig.runUntil (2 * loopLength + 100.0);
    EXPECT_EQ (rig.list->getNumPlaying(), room);
    EXPECT_EQ (launched (room), notLaunched) << "refused by the full playing set";
    for (int i = 0; i < room; ++i)
        ASSERT_TRUE ((bool) rig.clip (i)[ModelIds::play]) << i;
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

// A stop that finds the launch queue full is refused: the clip plays on and shows as launched.
// (Writes made while no block runs are never refused for want of room on their way to the
// audio thread: WithoutBlocksRemovedClipsAreFreedAndNothingIsLost.)
TEST (ClipList, AStopThatFindsTheQueueFullIsRefusedAndTheFlagsSaySo)
{
    Rig rig (48000.0, 512, 1);
    const int room = ClipList::maxQueued;
    for (int i = 0; i <= room; ++i)
        rig.clipsTree.appendChild (makeClip (4, 40 + i % 40), nullptr);
    rig.launchWhileStopped (room);
    rig.startTransport();
    rig.runUntil (100.0);

    for (int i = 0; i < room; ++i)
        rig.clip (i).setProperty (ModelIds::launch, true, nullptr);
    rig.block();
    ASSERT_EQ (rig.list->getNumQueued(), room);

    rig.clip (room).setProperty (ModelIds::launch, false, nullptr);
    rig.block();
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_TRUE ((bool) rig.clip (room)[ModelIds::launch]) << "refused by the full queue";

    rig.runUntil (loopLength + 100.0);
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_TRUE ((bool) rig.clip (room)[ModelIds::play]);
    EXPECT_TRUE ((bool) rig.clip (room)[ModelIds::launch]);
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

// Several QUANTIZER properties written one after the other (an undo of them all) while the
// audio thread renders: whatever the interleaving, the last pattern built is the one that
// plays, without a further edit.
TEST (ClipList, AudioThreadTakesTheLatestOfQuantisationEditsInQuickSuccession)
{
    Rig rig (48000.0, 512);
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 60), 400.0);
    auto clip = ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, loopLength, 0.0), ModelDefaults::createTimeSig(), 5);
    auto quantizer = clip.getChildWithName (ModelIds::QUANTIZER);
    quantizer.setProperty (ModelIds::amount, 0, nullptr);
    rig.clipsTree.appendChild (clip, nullptr);
    rig.launchWhileStopped (0);
    rig.startTransport();

    std::atomic<bool> quit { false }, pauseRequested { false }, paused { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi, clock;
        midi.ensureSize (4096);
        while (! quit.load())
        {
            if (pauseRequested.load())
            {
                paused = true;
                while (pauseRequested.load() && ! quit.load())
                    std::this_thread::yield();
                paused = false;
                continue;
            }
            midi.clear();
            clock.clear();
            rig.list->processBlock (buffer, midi);
            rig.project.playhead.processBlock (buffer, clock);
            ++blocks;
        }
    });

    // On the beat grid, the note at 100 moves to 50 at half strength and to 0 at full.
    int stranded = 0;
    for (int round = 0; round < 60 && stranded == 0; ++round)
    {
        const int amount = round % 2 == 0 ? 100 : 0;
        quantizer.setProperty (ModelIds::amount, 50, nullptr);
        quantizer.setProperty (ModelIds::amount, amount, nullptr);
        const auto target = blocks.load() + 3;
        while (blocks.load() < target)
            std::this_thread::yield();

        pauseRequested = true;
        while (! paused.load())
            std::this_thread::yield();

        // Played on this thread now: where the note falls in its pass.
        rig.out.clear();
        const auto until = rig.project.playhead.getWindowStart() + loopLength + 100.0;
        rig.runUntil (until);
        double position = -1.0;
        for (const auto& o : rig.out)
            if (o.status == 0x90)
                position = std::fmod (o.sample / rig.samplesPerTick() + 0.5, loopLength) - 0.5;
        if (std::abs (position - (amount == 100 ? 0.0 : 100.0)) > 0.5)
        {
            ++stranded;
            ADD_FAILURE() << "round " << round << ": the note plays at " << position << " of its pass";
        }

        pauseRequested = false;
        while (paused.load())
            std::this_thread::yield();
    }

    quit = true;
    audio.join();
}

namespace
{
// The QUANTIZER that the hook below edits, once.
juce::ValueTree* quantizerToEditInTheGap = nullptr;
} // namespace

// The exact interleaving of two edits with the audio thread's take: the second pattern is
// published after the audio thread has read the slot holding the first and before it takes it.
// The second, the newest, is what plays from then on, without a further edit.
TEST (ClipList, APatternPublishedWhileTheAudioThreadTakesTheLastOneIsTakenNext)
{
    Rig rig (48000.0, 512);
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 60), 400.0);
    auto clip = ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, loopLength, 0.0), ModelDefaults::createTimeSig(), 5);
    auto quantizer = clip.getChildWithName (ModelIds::QUANTIZER);
    quantizer.setProperty (ModelIds::amount, 0, nullptr);
    rig.clipsTree.appendChild (clip, nullptr);
    rig.launchWhileStopped (0);
    rig.startTransport();
    rig.runUntil (1000.0);

    // On the beat grid, the note at 100 moves to 50 at half strength and to 0 at full.
    quantizer.setProperty (ModelIds::amount, 50, nullptr);
    quantizerToEditInTheGap = &quantizer;
    ClipPlayer::afterPatternSlotRead = [] {
        ClipPlayer::afterPatternSlotRead = nullptr;
        quantizerToEditInTheGap->setProperty (ModelIds::amount, 100, nullptr);
    };
    rig.block();
    const bool hookRan = ClipPlayer::afterPatternSlotRead.load() == nullptr;
    ClipPlayer::afterPatternSlotRead = nullptr;
    ASSERT_TRUE (hookRan);

    rig.out.clear();
    rig.runUntil (3 * loopLength);
    std::vector<double> strikes;
    for (const auto& o : rig.out)
        if (o.status == 0x90)
            strikes.push_back (std::fmod (o.sample / rig.samplesPerTick() + 0.5, loopLength) - 0.5);
    EXPECT_GE (strikes.size(), 2u);
    for (const auto position : strikes)
        EXPECT_NEAR (position, 0.0, 0.5) << "the note plays where the edit before the last put it";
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

// With no audio device no block runs. Clips added and removed, launched and stopped, and takes
// handed over and undone must neither pile up nor wait for a block that never comes: the
// message thread's timer frees them. Blocks that run again afterwards play on as before.
TEST (ClipList, WithoutBlocksRemovedClipsAreFreedAndNothingIsLost)
{
    Rig rig (48000.0, 512, 1);
    rig.clipsTree.appendChild (makeClip (0, 60), nullptr);
    rig.launchWhileStopped (0);
    rig.startTransport();
    rig.runUntil (1000.0);
    ASSERT_EQ (rig.list->getNumPlaying(), 1);

    // From here on no block runs until the end. A removed clip's node is held only by the
    // engine's objects and by this list of handles.
    std::vector<juce::ValueTree> removed;
    const auto stillHeld = [&] {
        // A take's node is also kept by the undo history of its addition.
        rig.project.undoManager.clearUndoHistory();
        int held = 0;
        for (auto& node : removed)
            held += node.getReferenceCount() > 1 ? 1 : 0;
        return held;
    };

    // The playing clip goes; so do clips that were launched and stopped, and takes undone.
    removed.push_back (rig.clip (0));
    rig.clipsTree.removeChild (0, nullptr);
    for (int i = 0; i < 200; ++i)
    {
        auto node = makeClip (4, 40 + i % 40);
        rig.clipsTree.appendChild (node, nullptr);
        if (i % 2 == 0)
            node.setProperty (ModelIds::launch, true, nullptr);
        if (i % 4 == 0)
            node.setProperty (ModelIds::launch, false, nullptr);
        if (i % 3 == 0)
        {
            auto take = makeClip (0, 90);
            rig.list->addRecordedClip (std::make_unique<Clip> (take, &rig.project.undoManager, rig.project.playhead, rig.list.get()),
                                       rig.project.playhead.getWindowStart(),
                                       rig.project.playhead.getWindowStart() + loopLength);
            removed.push_back (take);
            rig.clipsTree.removeChild (take, nullptr);
        }
        removed.push_back (node);
        rig.clipsTree.removeChild (node, nullptr);
        AudioPropertyWrapperFlusher::flushNow();
        rig.list->timerCallback();
    }
    EXPECT_EQ (stillHeld(), 0) << "of " << removed.size() << " removed clips";

    // One clip stays, with far more launches and stops written than any hand-over holds; the
    // last write is a launch, and it is not lost.
    rig.clipsTree.appendChild (makeClip (4, 70), nullptr);
    int refused = 0;
    for (int i = 0; i <= 4 * ClipList::maxQueued; ++i)
    {
        const bool launch = i % 2 == 0;
        rig.clip (0).setProperty (ModelIds::launch, launch, nullptr);
        AudioPropertyWrapperFlusher::flushNow();
        refused += (bool) rig.clip (0)[ModelIds::launch] != launch ? 1 : 0;
    }
    EXPECT_EQ (refused, 0);
    EXPECT_TRUE ((bool) rig.clip (0)[ModelIds::launch]);
    EXPECT_EQ (rig.list->getNumClips(), 1);

    // Blocks again: nothing of the removed clips sounds, and the launch comes on its bar.
    rig.out.clear();
    const auto restartAt = rig.project.playhead.getWindowStart();
    rig.runUntil (2 * loopLength + 100.0);
    ASSERT_EQ (rig.list->getNumPlaying(), 1);
    EXPECT_EQ (rig.list->getPlaying (0), rig.list->getClip (0));
    for (const auto& o : rig.out)
        EXPECT_TRUE (o.note == 70 || o.note == 74) << "note " << o.note << " at sample " << o.sample;
    ASSERT_FALSE (rig.out.empty());
    EXPECT_NEAR (rig.out.front().sample / rig.samplesPerTick(), std::ceil (restartAt / loopLength) * loopLength, 0.5);
    rig.list->timerCallback();
    EXPECT_EQ (stillHeld(), 0);
}
