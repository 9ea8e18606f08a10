// SPDX-License-Identifier: GPL-3.0-or-later
// A recording on the whole engine: live notes played into the armed track, which hosts the
// fixture synth, become a clip of a power-of-two number of bars that loops on in the phase in
// which it was played and sounds through the synth; the new clip is one undo step.
// The test thread plays the audio thread and pumps the message thread between blocks.
#include "engine/EngineTestSupport.h"
#include "engine/RootProcessor.h"
#include "model/AudioPropertyWrapper.h"
#include "support/VirtualMidiPorts.h"

#include <gtest/gtest.h>

namespace
{
// 500 samples at 48 kHz and 120 bpm are 20 ticks.
constexpr int blockSamples = 500;
constexpr double barTicks = 3840.0;
using EngineTest::plainSynthName;

struct RecordingEngine
{
    RecordingEngine()
        : root (EngineTest::makeRoot ({ ModelDefaults::createTrack (plainSynthName, "VST3"), ModelDefaults::createTrack (plainSynthName, "VST3") })),
          soundList (root.getChildWithName (ModelIds::SOUND_LIST), deviceManager, EngineTest::Project::presetRoots()),
          fixturesKnown (addFixtures (soundList))
    {
        trackTree (0).setProperty (ModelIds::arm, false, nullptr);
        trackTree (1).setProperty (ModelIds::arm, false, nullptr);
        processor = std::make_unique<RootProcessor> (root, undoManager, deviceManager, soundList);
        processor->prepareToPlay (EngineTest::sampleRate, blockSamples);
        // Armed as the user does, so that the engine works out whether recording is possible.
        trackTree (0).setProperty (ModelIds::arm, true, nullptr);
    }

    ~RecordingEngine() { processor.reset(); }

    static bool addFixtures (SoundList& sounds)
    {
        for (const auto& d : EngineTest::fixtureDescriptions())
            sounds.getKnownPluginList().addType (d);
        sounds.rebuildPluginLists();
        return sounds.hasPlugin (plainSynthName, "VST3");
    }

    juce::ValueTree trackTree (int i) const { return root.getChildWithName (ModelIds::TRACK_LIST).getChild (i); }
    juce::ValueTree playheadTree() const { return root.getChildWithName (ModelIds::PLAYHEAD); }
    juce::ValueTree clips() const { return trackTree (0).getChildWithName (ModelIds::CLIP_LIST); }
    double windowStart() const { return processor->getPlayhead().getWindowStart(); }

    // One block with the given live MIDI; returns the block's peak level.
    float block (const juce::MidiBuffer& live = {})
    {
        juce::AudioBuffer<float> audio (2, blockSamples);
        audio.clear();
        auto midi = live;
        processor->processBlock (audio, midi);
        return audio.getMagnitude (0, blockSamples);
    }

    // Blocks until the next block's window starts at the tick; returns their peak level.
    float runUntil (double tick)
    {
        float peak = 0.0f;
        while (windowStart() < tick)
            peak = juce::jmax (peak, block());
        EXPECT_EQ (windowStart(), tick);
        return peak;
    }

    ControllerPorts controller; // installed before the engine asks for its ports
    juce::ValueTree root;
    juce::UndoManager undoManager;
    juce::AudioDeviceManager deviceManager; // no device: the test thread is the audio thread
    SoundList soundList;
    bool fixturesKnown;
    std::unique_ptr<RootProcessor> processor;
};

constexpr float silence = 1.0e-4f;
} // namespace

TEST (RecordingEndToEnd, LiveNotesBecomeAnUndoableLoopThatPlaysOnInPhaseThroughTheSynth)
{
    RecordingEngine engine;
    ASSERT_TRUE (engine.fixturesKnown) << "the fixture synth was not found in " << TRELIN_FIXTURE_DIR;
    ASSERT_NE (EngineTest::pluginOf (engine.trackTree (0)), nullptr);

    engine.playheadTree().setProperty (ModelIds::play, true, nullptr);
    engine.runUntil (500.0);
    ASSERT_TRUE ((bool) engine.playheadTree()[ModelIds::recordEnable]) << "an armed track without clips may record";
    engine.playheadTree().setProperty (ModelIds::record, true, nullptr);

    // Ten notes from tick 960, one every 480 ticks, each held for 240, all on the grid of the
    // clip's quantisation: the take starts at the first note, in the first half of its bar.
    const double start = 960.0;
    engine.runUntil (start);
    float livePeak = 0.0f;
    for (int n = 0; n < 10; ++n)
    {
        const double on = start + 480.0 * n;
        engine.runUntil (on);
        livePeak = juce::jmax (livePeak, engine.block (EngineTest::single (juce::MidiMessage::noteOn (1, 60 + n, (juce::uint8) 100))));
        engine.runUntil (on + 240.0);
        engine.block (EngineTest::single (juce::MidiMessage::noteOff (1, 60 + n)));
    }
    EXPECT_GT (livePeak, 0.01f) << "the armed track plays its live notes";

    // Stopped by hand about a bar and a half in: the loop is rounded up to two bars.
    engine.runUntil (6600.0);
    engine.playheadTree().setProperty (ModelIds::record, false, nullptr);
    engine.block();
    engine.block();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return engine.clips().getNumChildren() == 1; }));

    const auto clip = engine.clips().getChild (0);
    const auto loopLength = (double) clip.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP)[ModelIds::endTicks];
    EXPECT_EQ (loopLength, 2 * barTicks);
    EXPECT_EQ (engine.processor->getTrackList().getTrack (0)->getClipList().getNumClips(), 1);

    // It starts at the block after the hand-over, placed where the take began.
    engine.block();
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_TRUE ((bool) clip[ModelIds::play]);
    EXPECT_TRUE ((bool) clip[ModelIds::launch]);
    EXPECT_EQ ((double) clip[ModelIds::startTicks], start);

    // The rest of the first pass holds no note; the synth falls silent. The second pass begins
    // exactly one loop after the take's start, and sounds from its first block.
    const double secondPass = start + loopLength;
    engine.runUntil (secondPass - 1000.0);
    EXPECT_LT (engine.runUntil (secondPass), silence) << "no note before the loop comes round";
    const float firstBlock = engine.block();
    EXPECT_GT (firstBlock, silence) << "the loop sounds from its first tick";
    EXPECT_GT (engine.runUntil (secondPass + 2000.0), 0.01f);

    // One undo step removes the clip, and it falls silent; there is nothing else to undo.
    ASSERT_TRUE (engine.undoManager.canUndo());
    engine.undoManager.undo();
    EXPECT_EQ (engine.clips().getNumChildren(), 0);
    EXPECT_FALSE (engine.undoManager.canUndo());
    engine.runUntil (secondPass + 3000.0);
    EXPECT_LT (engine.runUntil (secondPass + loopLength + 2000.0), silence);
    EXPECT_EQ (engine.processor->getTrackList().getTrack (0)->getClipList().getNumClips(), 0);

    // Redo brings it back, stopped; launched again it plays its notes through the synth.
    ASSERT_TRUE (engine.undoManager.canRedo());
    engine.undoManager.redo();
    ASSERT_EQ (engine.clips().getNumChildren(), 1);
    auto back = engine.clips().getChild (0);
    EXPECT_EQ ((double) back.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP)[ModelIds::endTicks], loopLength);
    EXPECT_EQ (engine.processor->getTrackList().getTrack (0)->getClipList().getNumClips(), 1);
    engine.block();
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_FALSE ((bool) back[ModelIds::play]);

    back.setProperty (ModelIds::launch, true, nullptr);
    const double now = engine.windowStart();
    EXPECT_GT (engine.runUntil (now + loopLength), 0.01f);
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_TRUE ((bool) back[ModelIds::play]);
}
