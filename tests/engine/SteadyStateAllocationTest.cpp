// SPDX-License-Identifier: GPL-3.0-or-later
// The root processor in steady state neither allocates nor locks on the audio thread: eleven
// tracks hosting the fixture synth, live notes reaching the armed track, the transport playing
// (its MIDI clock going out on the controller's port through the sender) and the metronome on.
// A thread of the test plays the audio thread while the message thread goes on pumping, as it
// does in the application, so that a lock shared with the message thread would show up as
// contended.
//
// Every allocation and free outside the plugin binaries fails the test, the framework's own
// included: the graph and the plugin host run as the project lays them out. Locks fail it where
// the project's code takes them; the framework's graph takes every node's callback lock around
// the node and its VST3 host locks the event list it fills, locks that nothing else holds while
// the graph plays, so those are counted and printed but allowed. What the plugin binaries do
// inside themselves is third-party code (each carries its own copy of the framework): counted,
// left out of the verdict, and listed with TRELIN_GUARD_SITES=1.
#include "engine/EngineTestSupport.h"
#include "engine/Metronome.h"
#include "engine/RootProcessor.h"
#include "support/AllocationGuard.h"
#include "support/VirtualMidiPorts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace
{
constexpr int numTracks = 11;
constexpr int armedTrack = 3;
constexpr double guardedSampleRate = 48000.0;
constexpr int guardedBlockSize = 256;
constexpr int warmUpBlocks = 100;
constexpr int measuredBlocks = 1000;
constexpr int numSwaps = 20;
constexpr int blocksBetweenSwaps = 20;
// Voluntary switches of the audio thread that the kernel alone can cause in a measured run.
constexpr std::uint64_t kernelSwitches = 3;
using EngineTest::macroSynthName;
using EngineTest::plainSynthName;

// The live notes of one block: a note every eight blocks, each held for four, on a walk
// through two octaves, at offsets inside the block. Two more sources play one key together
// every other block: both strike it, so it is struck again while it sounds, and one note-off
// ends it.
void addLiveNotes (int blockIndex, juce::MidiBuffer& midi)
{
    const int step = blockIndex / 8;
    const int note = 48 + (step * 5) % 24;
    if (blockIndex % 8 == 0)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 17);
    else if (blockIndex % 8 == 4)
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 101);

    const int shared = 72 + (blockIndex / 2) % 12;
    if (blockIndex % 2 == 0)
    {
        midi.addEvent (juce::MidiMessage::noteOn (2, shared, (juce::uint8) 80), 3);
        midi.addEvent (juce::MidiMessage::noteOn (2, shared, (juce::uint8) 90), 9);
    }
    else
    {
        midi.addEvent (juce::MidiMessage::noteOff (2, shared), 50);
    }
}

// A chord struck and released within the block, as many notes as a block of the live input
// may carry besides a plugin's set-up messages.
void addChord (juce::MidiBuffer& midi)
{
    for (int n = 0; n < 40; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (3, 30 + n, (juce::uint8) 60), 20 + n);
    for (int n = 0; n < 40; ++n)
        midi.addEvent (juce::MidiMessage::noteOff (3, 30 + n), 120 + n);
}

// The engine of an eleven-track project, prepared and playing, its metronome on and its MIDI
// going out on the controller's port.
struct GuardedEngine
{
    explicit GuardedEngine (juce::ValueTree projectRoot = EngineTest::rootWithSynthTracks (armedTrack))
        : root (projectRoot),
          soundList (root.getChildWithName (ModelIds::SOUND_LIST), deviceManager, EngineTest::Project::presetRoots()),
          fixturesKnown (addFixtures (soundList)),
          processor (root, undoManager, deviceManager, soundList)
    {
    }

    static bool addFixtures (SoundList& sounds)
    {
        for (const auto& d : EngineTest::fixtureDescriptions())
            sounds.getKnownPluginList().addType (d);
        sounds.rebuildPluginLists();
        return sounds.hasPlugin (plainSynthName, "VST3") && sounds.hasPlugin (macroSynthName, "VST3");
    }

    void start()
    {
        // The poll hooks up the controller: the block's MIDI (the clock) goes out through the
        // sender.
        processor.timerCallback();
        processor.prepareToPlay (guardedSampleRate, guardedBlockSize);
        processor.getMetronome().getClickSource().prepareToPlay (guardedBlockSize, guardedSampleRate);
        root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::play, true, nullptr);
        root.getChildWithName (ModelIds::METRONOME).setProperty (ModelIds::play, true, nullptr);
    }

    juce::ValueTree trackTree (int index) const { return root.getChildWithName (ModelIds::TRACK_LIST).getChild (index); }
    juce::ValueTree sceneTree (int index) const { return root.getChildWithName (ModelIds::SCENE_LIST).getChild (index); }

    ControllerPorts controller; // installed before the engine asks for its ports
    juce::ValueTree root;
    juce::UndoManager undoManager;
    juce::AudioDeviceManager deviceManager; // no device: a thread of the test is the audio thread
    SoundList soundList;
    bool fixturesKnown;
    RootProcessor processor;
};

// What the audio thread runs for every block, with buffers made before the recording starts.
class AudioThreadWork
{
public:
    explicit AudioThreadWork (RootProcessor& processorToRun)
        : processor (processorToRun), clicks (processor.getMetronome().getClickSource())
    {
        midi.ensureSize (4096);
    }

    // The metronome's sound player renders the clicks in its own device callback on the same
    // audio thread; its click source is the engine's part of that.
    void runBlock (int index)
    {
        audio.clear();
        midi.clear();
        addLiveNotes (index, midi);
        if (withChords)
            addChord (midi);
        processor.processBlock (audio, midi);
        peak = juce::jmax (peak, audio.getMagnitude (0, guardedBlockSize));

        clickAudio.clear();
        clicks.getNextAudioBlock (juce::AudioSourceChannelInfo (&clickAudio, 0, guardedBlockSize));
        clickPeak = juce::jmax (clickPeak, clickAudio.getMagnitude (0, guardedBlockSize));
    }

    float peak = 0.0f, clickPeak = 0.0f;
    // Written before the audio thread starts.
    bool withChords = false;

private:
    RootProcessor& processor;
    Metronome::ClickSource& clicks;
    juce::AudioBuffer<float> audio { 2, guardedBlockSize };
    juce::AudioBuffer<float> clickAudio { 2, guardedBlockSize };
    juce::MidiBuffer midi;
};

enum class Origin
{
    plugin,    // inside a plugin binary: third-party code with its own copy of the framework
    framework, // the framework's graph or plugin host, running the nodes the project gave it
    ours       // the project's code, directly or through framework utilities it calls
};

// A frame of engine/ or model/; the compiler may have recorded the path relative to the
// build folder.
bool isProjectFrame (const AllocationGuard::Frame& frame)
{
    const auto& path = frame.location;
    if (path.find ("tests/") != std::string::npos || path.find ("juce") != std::string::npos)
        return false;
    for (const std::string folder : { "engine/", "model/" })
        if (const auto at = path.find (folder); at != std::string::npos && (at == 0 || path[at - 1] == '/'))
            return true;
    return false;
}

bool isPluginFrame (const AllocationGuard::Frame& frame)
{
    return frame.module.find (".vst3") != std::string::npos || frame.module.find ("/vst/") != std::string::npos;
}

Origin originOf (const AllocationGuard::Site& site)
{
    if (site.frames.empty())
        return Origin::ours;
    if (isPluginFrame (site.frames.front()))
        return Origin::plugin;

    // Outwards from the innermost frame, up to the first frame of the project's own code: a
    // graph render op or a plugin host on the way did it, not the project's code.
    for (const auto& frame : site.frames)
    {
        if (isProjectFrame (frame))
            return Origin::ours;

        for (const auto* component : { "juce::GraphRenderSequence", "juce::VST3PluginInstance", "juce::VSTPluginInstance" })
            if (frame.function.find (component) != std::string::npos)
                return Origin::framework;

        if (isPluginFrame (frame))
            return Origin::framework;
    }

    return Origin::ours;
}

// The recorded sites, sorted by origin and kind.
struct Verdict
{
    std::uint64_t ownAllocations = 0, frameworkAllocations = 0, ownLocks = 0, frameworkLocks = 0, hostContended = 0,
                  pluginEvents = 0, midiBufferGrowth = 0;
    std::string ownSites, frameworkAllocationSites, contendedSites, pluginSites, frameworkLockSites, midiBufferGrowthSites;

    Verdict()
    {
        for (const auto& site : AllocationGuard::recordedSites())
        {
            const auto origin = originOf (site);
            const bool isLock = site.kind == AllocationGuard::Kind::lock;

            if (origin == Origin::plugin)
            {
                pluginEvents += site.count;
                pluginSites += site.describe();
                continue;
            }

            if (site.contended > 0)
            {
                hostContended += site.contended;
                contendedSites += site.describe();
            }

            // A MIDI buffer of the engine's or of the framework's graphs that grows.
            if (site.kind == AllocationGuard::Kind::allocation && site.anyFrameInFunction ("juce::MidiBuffer::"))
            {
                midiBufferGrowth += site.count;
                midiBufferGrowthSites += site.describe();
            }

            if (origin == Origin::ours)
            {
                (isLock ? ownLocks : ownAllocations) += site.count;
                ownSites += site.describe();
            }
            else if (isLock)
            {
                frameworkLocks += site.count;
                frameworkLockSites += site.describe();
            }
            else
            {
                frameworkAllocations += site.count;
                frameworkAllocationSites += site.describe();
            }
        }

        if (std::getenv ("TRELIN_GUARD_SITES") != nullptr)
            std::cout << "Inside the plugin binaries:\n" << pluginSites << "Framework locks:\n" << frameworkLockSites << std::endl;
    }

    void print (const AllocationGuard::Counts& counts, const std::string& what) const
    {
        std::cout << "Audio thread, " << what << ": " << counts.allocations << " allocations and " << counts.deallocations
                  << " deallocations (" << ownAllocations << " of them the project's, " << frameworkAllocations
                  << " the framework graph's or plugin host's), " << counts.locks << " mutex locks ("
                  << counts.contendedLocks << " contended; " << ownLocks << " the project's, " << frameworkLocks
                  << " the framework graph's and plugin host's), " << pluginEvents << " events inside the plugin binaries, "
                  << counts.voluntarySwitches << " voluntary context switches." << std::endl;
    }

    // Nothing of the project's own allocated, freed or locked on the audio thread and no lock
    // held against it; the framework's allocations count too unless it may allocate here.
    void expectNothingOfOurOwn (const AllocationGuard::Counts& counts, bool frameworkMayAllocate = false) const
    {
        EXPECT_EQ (counts.droppedSites, 0u) << "the guard's site table overflowed";
        EXPECT_EQ (ownAllocations, 0u) << ownSites;
        if (! frameworkMayAllocate)
            EXPECT_EQ (frameworkAllocations, 0u) << frameworkAllocationSites;

        if (AllocationGuard::countsLocks())
        {
            EXPECT_EQ (ownLocks, 0u) << ownSites;
            EXPECT_EQ (hostContended, 0u) << contendedSites;
        }
        else
        {
            std::cout << "Locks not counted: " << AllocationGuard::whyLocksAreNotCounted() << std::endl;
        }
    }
};
} // namespace

TEST (SteadyStateAllocation, RootProcessorAllocatesAndLocksNothingOfItsOwnPerBlock)
{
    if (! AllocationGuard::countsAllocations())
        GTEST_SKIP() << "this build cannot see the allocator";

    GuardedEngine engine;
    ASSERT_TRUE (engine.fixturesKnown) << "the fixture synths were not found in " << TRELIN_FIXTURE_DIR;
    for (int i = 0; i < numTracks; ++i)
        ASSERT_NE (EngineTest::pluginOf (engine.trackTree (i)), nullptr) << "track " << i << " hosts no plugin";

    engine.start();
    ASSERT_EQ (engine.controller.ports().getDefaultOutputIdentifier(), engine.controller.outputIdentifier());
    ASSERT_TRUE (engine.processor.getPlayhead().isPlaying());

    AudioThreadWork work (engine.processor);
    AllocationGuard::Counts counts;
    std::atomic<bool> done { false };

    std::thread audioThread ([&] {
        int index = 0;
        for (; index < warmUpBlocks; ++index)
            work.runBlock (index);

        work.peak = work.clickPeak = 0.0f;
        AllocationGuard::begin();
        for (; index < warmUpBlocks + measuredBlocks; ++index)
            work.runBlock (index);
        counts = AllocationGuard::end();

        done.store (true);
    });

    // The message thread goes on with its timers (meters, mirrors, the MIDI poll, the graph's
    // clean-up) while the blocks run.
    const bool finished = TestSupport::pumpUntil ([&] { return done.load(); }, 120000);
    audioThread.join();
    ASSERT_TRUE (finished);

    // The blocks did what steady state means: the armed track sounded, clicks played and the
    // clock went out.
    EXPECT_GT (work.peak, 0.01f);
    EXPECT_GT (work.clickPeak, 0.01f);
    const auto received = engine.controller.received();
    const auto clocks = std::count_if (received.begin(), received.end(), [] (const auto& m) { return m.isMidiClock(); });
    EXPECT_GT (clocks, (measuredBlocks * guardedBlockSize / guardedSampleRate) * 48 * 0.9) << "MIDI clocks received: " << clocks;

    const Verdict verdict;
    verdict.print (counts, std::to_string (measuredBlocks) + " blocks of " + std::to_string (guardedBlockSize) + " samples, "
                               + std::to_string (numTracks) + " tracks");

    verdict.expectNothingOfOurOwn (counts);

    // A thread that never waits gives up the processor only where the kernel makes it: a page
    // fault that meets another thread mapping memory sleeps on the address-space lock, now and
    // then on a loaded machine. A wait in the blocks themselves would show in nearly every one.
    // Where the guard cannot see locks (under ThreadSanitizer, whose runtime takes locks of its
    // own on this thread), a wait cannot be told apart from the sanitizer's.
    if (AllocationGuard::countsLocks())
        EXPECT_LE (counts.voluntarySwitches, kernelSwitches);
}

// While the message thread changes a track's plugin 20 times, the audio thread goes on: it only
// picks up each new render sequence that the framework's graph has built. Whatever the audio
// thread does on the way must not be the project's code allocating, locking or waiting. The
// framework's own allocations there are printed, not failed: its graph resizes a new render
// sequence's output buffer on the sequence's first block. Every block carries a chord, so the
// block after each swap carries the new plugin's set-up messages with notes: no MIDI buffer,
// the graphs' included, grows for them.
TEST (SteadyStateAllocation, PluginSwapsLeaveTheAudioThreadOnlyTheFrameworksSequenceSwap)
{
    if (! AllocationGuard::countsAllocations())
        GTEST_SKIP() << "this build cannot see the allocator";

    GuardedEngine engine;
    ASSERT_TRUE (engine.fixturesKnown) << "the fixture synths were not found in " << TRELIN_FIXTURE_DIR;
    engine.start();

    AudioThreadWork work (engine.processor);
    work.withChords = true;
    AllocationGuard::Counts counts;
    std::atomic<int> blocksDone { 0 };
    std::atomic<bool> recording { false }, stop { false };

    std::thread audioThread ([&] {
        int index = 0;
        for (; index < warmUpBlocks; ++index)
            work.runBlock (index);

        AllocationGuard::begin();
        recording.store (true);
        while (! stop.load())
        {
            work.runBlock (index++);
            blocksDone.store (index);
        }
        counts = AllocationGuard::end();
    });

    const auto runBlocks = [&] (int count) {
        const int target = blocksDone.load() + count;
        return TestSupport::pumpUntil ([&] { return blocksDone.load() >= target; }, 20000);
    };

    bool ran = TestSupport::pumpUntil ([&] { return recording.load(); }, 20000);
    auto track = engine.trackTree (armedTrack);
    for (int i = 0; ran && i < numSwaps; ++i)
    {
        const auto& name = i % 2 == 0 ? macroSynthName : plainSynthName;
        track.setProperty (ModelIds::pluginName, name, nullptr);
        auto* plugin = EngineTest::pluginOf (track);
        EXPECT_TRUE (plugin != nullptr && plugin->getName() == name) << "swap " << i;
        ran = runBlocks (blocksBetweenSwaps);
    }
    ran = ran && runBlocks (warmUpBlocks);

    stop.store (true);
    audioThread.join();
    ASSERT_TRUE (ran) << "the audio thread stalled";

    const Verdict verdict;
    verdict.print (counts, std::to_string (numSwaps) + " plugin swaps over " + std::to_string (blocksDone.load() - warmUpBlocks) + " blocks");
    if (verdict.frameworkAllocations > 0)
        std::cout << "The framework's allocations:\n" << verdict.frameworkAllocationSites << std::endl;

    // The framework allocates in the first block of each new render sequence.
    verdict.expectNothingOfOurOwn (counts, true);
    EXPECT_EQ (verdict.midiBufferGrowth, 0u) << verdict.midiBufferGrowthSites;

    // The framework's frees above may now and then meet the allocator's lock while the message
    // thread allocates for the next plugin (seen at one swap in twenty on a loaded machine); a
    // lock that the swaps held against the audio thread would block it at nearly every swap.
    // Under ThreadSanitizer its runtime's own locks on this thread wait as often as the
    // machine is loaded, and the guard cannot tell them from a wait of ours.
    if (AllocationGuard::countsLocks())
        EXPECT_LE (counts.voluntarySwitches, kernelSwitches + (std::uint64_t) numSwaps / 4);
}

namespace
{
// Tracks with clips, and which of each track's two clips every scene snaps.
constexpr int clipTracks[] { 0, 1, 2, 4, 5, 6 };
constexpr double shortLoop = 960.0; // about 96 blocks of 256 samples at 120 bpm and 48 kHz
constexpr double longLoop = 1920.0;

juce::ValueTree loopingClip (double length, int note)
{
    juce::MidiMessageSequence notes;
    for (double t = 0.0; t < length; t += 240.0)
    {
        notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), t);
        notes.addEvent (juce::MidiMessage::noteOff (1, note), t + 120.0);
        // Expression inside the note travels with it through the quantiser.
        notes.addEvent (juce::MidiMessage::pitchWheel (1, 0x2100), t + 60.0);
    }
    auto clip = ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, length, 0.0), ModelDefaults::createTimeSig(), 3);
    return clip;
}

// Eleven synth tracks; six of them hold a short and a long looping clip. Scene 0 plays the
// short clips and hands over to scene 1 after one pass, scene 1 plays the long ones and hands
// back after one pass; both keep the armed track armed.
juce::ValueTree rootWithClipsAndScenes()
{
    auto root = EngineTest::rootWithSynthTracks (armedTrack);
    auto trackList = root.getChildWithName (ModelIds::TRACK_LIST);
    auto sceneList = root.getChildWithName (ModelIds::SCENE_LIST);

    for (int i = 0; i < 2; ++i)
    {
        auto scene = ModelDefaults::createScene();
        scene.setProperty (ModelIds::snap, false, nullptr);
        scene.setProperty (ModelIds::followRepeat, 1, nullptr);
        scene.setProperty (ModelIds::followTarget, 1 - i, nullptr);
        scene.setProperty (ModelIds::launchQuantization, 0, nullptr);
        sceneList.appendChild (scene, nullptr);
        trackList.getChild (armedTrack).getChildWithName (ModelIds::TRACK_SNAP_LIST).getChild (i).setProperty (ModelIds::arm, true, nullptr);
    }

    for (const int t : clipTracks)
    {
        auto clips = trackList.getChild (t).getChildWithName (ModelIds::CLIP_LIST);
        for (int i = 0; i < 2; ++i)
        {
            auto clip = loopingClip (i == 0 ? shortLoop : longLoop, 50 + 3 * t + i);
            clip.getChildWithName (ModelIds::CLIP_SNAP_LIST).getChild (i).setProperty (ModelIds::launch, true, nullptr);
            clips.appendChild (clip, nullptr);
        }
    }
    return root;
}
} // namespace

// Clips loop on six tracks (the loops wrap inside the measured blocks), scenes hand over to
// each other by their follow actions, a scene is launched by hand from the message thread, and
// a recording on the armed track starts, ends and its take starts playing: the audio thread
// still allocates, frees and locks nothing of its own.
TEST (SteadyStateAllocation, LoopingClipsScenesAndARecordingAllocateAndLockNothingOfTheirOwn)
{
    if (! AllocationGuard::countsAllocations())
        GTEST_SKIP() << "this build cannot see the allocator";

    GuardedEngine engine (rootWithClipsAndScenes());
    ASSERT_TRUE (engine.fixturesKnown) << "the fixture synths were not found in " << TRELIN_FIXTURE_DIR;
    engine.start();
    auto& sceneList = engine.processor.getSceneList();
    ASSERT_EQ (sceneList.getNumScenes(), 2);
    engine.sceneTree (0).setProperty (ModelIds::launch, true, nullptr);

    // The warm-up runs both scenes once, so that every buffer has met its largest block.
    constexpr int longWarmUp = 400;
    AudioThreadWork work (engine.processor);
    AllocationGuard::Counts counts;
    std::atomic<int> blocksDone { 0 };
    std::atomic<int> sceneChanges { 0 };
    std::atomic<bool> measuring { false }, stop { false };

    // The framework's plugin host grows each plugin's event list to the most events a block
    // has carried: a block of many notes through every plugin sets that room at the start.
    std::vector<juce::AudioProcessor*> plugins;
    for (int i = 0; i < numTracks; ++i)
        plugins.push_back (EngineTest::pluginOf (engine.trackTree (i)));
    juce::MidiBuffer burst;
    for (int n = 0; n < 64; ++n)
        burst.addEvent (juce::MidiMessage::noteOn (1, 30 + n, (juce::uint8) 1), n);
    for (int n = 0; n < 64; ++n)
        burst.addEvent (juce::MidiMessage::noteOff (1, 30 + n), 128 + n);

    std::thread audioThread ([&] {
        juce::AudioBuffer<float> scratch (2, guardedBlockSize);
        for (auto* plugin : plugins)
        {
            auto midi = burst;
            plugin->processBlock (scratch, midi);
        }

        int index = 0;
        for (; index < longWarmUp; ++index)
            work.runBlock (index);

        auto* current = sceneList.getCurrentScene();
        AllocationGuard::begin();
        measuring.store (true);
        while (! stop.load())
        {
            work.runBlock (index++);
            if (sceneList.getCurrentScene() != current)
            {
                current = sceneList.getCurrentScene();
                ++sceneChanges;
            }
            blocksDone.store (index);
        }
        counts = AllocationGuard::end();
    });

    const auto runUntilBlock = [&] (int target) {
        return TestSupport::pumpUntil ([&] { return blocksDone.load() >= target; }, 30000);
    };

    auto playheadTree = engine.root.getChildWithName (ModelIds::PLAYHEAD);
    auto takes = engine.trackTree (armedTrack).getChildWithName (ModelIds::CLIP_LIST);
    bool ran = TestSupport::pumpUntil ([&] { return measuring.load(); }, 30000);
    const int first = blocksDone.load() > 0 ? blocksDone.load() : longWarmUp;

    // A take of the armed track's live notes, a bar or two long. Its start waits for the
    // recorder's start point, which depends on where the scenes' loops stand, so the stop
    // counts its blocks from the start the recorder reports.
    auto recorder = engine.trackTree (armedTrack).getChildWithName (ModelIds::RECORDER);
    ran = ran && runUntilBlock (first + 50);
    playheadTree.setProperty (ModelIds::record, true, nullptr);
    ran = ran && TestSupport::pumpUntil ([&] { return (bool) recorder[ModelIds::record]; }, 30000);
    ran = ran && runUntilBlock (blocksDone.load() + 450);
    playheadTree.setProperty (ModelIds::record, false, nullptr);
    ran = ran && TestSupport::pumpUntil ([&] { return takes.getNumChildren() == 1; }, 30000);

    // A scene launched by hand while the follow actions run.
    const int taken = blocksDone.load();
    ran = ran && runUntilBlock (taken + 200);
    engine.sceneTree (1).setProperty (ModelIds::launch, false, nullptr);
    engine.sceneTree (1).setProperty (ModelIds::launch, true, nullptr);
    ran = ran && runUntilBlock (taken + 700);

    stop.store (true);
    audioThread.join();
    ASSERT_TRUE (ran) << "the audio thread stalled";

    // What the blocks were meant to do, they did.
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_GE (sceneChanges.load(), 4);
    ASSERT_EQ (takes.getNumChildren(), 1) << "the take became a clip";
    // The next scene change stops it again (it is in no scene): its start shows that it played.
    EXPECT_GT ((double) takes.getChild (0)[ModelIds::startTicks], 0.0) << "and started";
    EXPECT_GT (work.peak, 0.01f);

    const Verdict verdict;
    verdict.print (counts, std::to_string (blocksDone.load() - longWarmUp) + " blocks with looping clips, scenes and a recording");

    verdict.expectNothingOfOurOwn (counts);

    if (AllocationGuard::countsLocks())
        EXPECT_LE (counts.voluntarySwitches, kernelSwitches);
}
