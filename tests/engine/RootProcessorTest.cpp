// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RootProcessor.h"
#include "engine/EngineTestSupport.h"
#include "support/VirtualMidiPorts.h"

#include <gtest/gtest.h>

namespace
{
// The engine of one project on the controller's virtual ports. The MIDI poll runs only when
// a test calls it.
struct RootRig
{
    explicit RootRig (juce::ValueTree rootTree = EngineTest::makeRoot())
        : root (rootTree),
          soundList (root.getChildWithName (ModelIds::SOUND_LIST), deviceManager, EngineTest::Project::presetRoots()),
          installer (soundList, false)
    {
        soundList.rebuildPluginLists();
    }

    RootProcessor& engine()
    {
        if (rootProcessor == nullptr)
            rootProcessor = std::make_unique<RootProcessor> (root, undoManager, deviceManager, soundList);
        return *rootProcessor;
    }

    void poll() { engine().timerCallback(); }

    VirtualMidiPorts& ports() { return controller.ports(); }
    juce::MidiInputCallback* player() { return &engine().getPlayer(); }
    int registrations (const juce::String& input) { return ports().numRegistrations (input, player()); }

    // One block of the root chain; returns the MIDI left in the buffer.
    juce::MidiBuffer block (juce::MidiBuffer midi = {}, int numSamples = 500)
    {
        juce::AudioBuffer<float> audio (2, numSamples);
        audio.clear();
        engine().processBlock (audio, midi);
        return midi;
    }

    ControllerPorts controller; // installed before the engine asks for its ports
    juce::ValueTree root;
    juce::UndoManager undoManager;
    juce::AudioDeviceManager deviceManager; // no device is opened
    SoundList soundList;
    EngineTest::PluginInstaller installer;
    std::unique_ptr<RootProcessor> rootProcessor;
};

std::vector<juce::uint8> statusBytes (const juce::MidiBuffer& midi)
{
    std::vector<juce::uint8> result;
    for (const auto m : midi)
        result.push_back (m.data[0]);
    return result;
}

std::vector<juce::uint8> statusBytes (const std::vector<juce::MidiMessage>& messages)
{
    std::vector<juce::uint8> result;
    for (const auto& m : messages)
        result.push_back (m.getRawData()[0]);
    return result;
}
} // namespace

TEST (RootProcessor, ConstructionTouchesNoMidiDevice)
{
    RootRig f;
    f.engine();
    EXPECT_FALSE (f.ports().isInputEnabled (f.controller.inputIdentifier()));
    EXPECT_EQ (f.ports().getDefaultOutputIdentifier(), "");
    EXPECT_TRUE (f.engine().isTimerRunning());
    EXPECT_EQ (f.engine().getTimerInterval(), 500);
}

TEST (RootProcessor, FirstPollHooksUpTheControllerOnce)
{
    RootRig f;
    const auto& input = f.controller.inputIdentifier();
    f.poll();

    EXPECT_TRUE (f.ports().isInputEnabled (input));
    EXPECT_EQ (f.registrations (input), 1);
    EXPECT_EQ (f.ports().getDefaultOutputIdentifier(), f.controller.outputIdentifier());

    // Known devices are left alone by later polls.
    const int changes = f.ports().numDefaultOutputChanges();
    f.ports().setDefaultOutput ({});
    f.poll();
    f.poll();
    EXPECT_EQ (f.registrations (input), 1);
    EXPECT_EQ (f.ports().getDefaultOutputIdentifier(), "");
    EXPECT_EQ (f.ports().numDefaultOutputChanges(), changes + 1);
}

TEST (RootProcessor, AControllerInputEnabledFromTheSavedSetUpIsHookedUpOnce)
{
    RootRig f;
    const auto& input = f.controller.inputIdentifier();
    f.ports().setInputEnabled (input, true);
    f.ports().addInputCallback (input, f.player()); // as a previous project's engine may have left it
    f.poll();
    EXPECT_EQ (f.registrations (input), 1);
}

TEST (RootProcessor, EveryControllerInputIsHookedUpAndTheLastControllerOutputWins)
{
    RootRig f;
    const auto secondInput = f.ports().plugInput ("Trelin");
    const auto secondOutput = f.ports().plugOutput ("Trelin");
    const auto other = f.ports().plugOutput ("Other");
    f.poll();

    for (const auto& input : { f.controller.inputIdentifier(), secondInput })
    {
        EXPECT_TRUE (f.ports().isInputEnabled (input));
        EXPECT_EQ (f.registrations (input), 1);
    }
    EXPECT_EQ (f.ports().getDefaultOutputIdentifier(), secondOutput);
    juce::ignoreUnused (other);
}

TEST (RootProcessor, OtherInputsFeedTheEngineOnlyIfEnabledWhenNewlyListed)
{
    RootRig f;
    const auto enabled = f.ports().plugInput ("Keys");
    const auto disabled = f.ports().plugInput ("Pads");
    f.ports().setInputEnabled (enabled, true);
    f.poll();

    EXPECT_EQ (f.registrations (enabled), 1);
    EXPECT_FALSE (f.ports().isInputEnabled (disabled));
    EXPECT_EQ (f.registrations (disabled), 0);

    // Enabled later in the settings: no effect until the port is listed anew.
    f.ports().setInputEnabled (disabled, true);
    f.poll();
    EXPECT_EQ (f.registrations (disabled), 0);

    f.ports().unplugInput (disabled);
    f.poll();
    f.ports().plugInput ("Pads", disabled);
    f.poll();
    EXPECT_EQ (f.registrations (disabled), 1);
}

TEST (RootProcessor, AControllerListedAnewIsHookedUpAgain)
{
    RootRig f;
    const auto input = f.controller.inputIdentifier();
    const auto output = f.controller.outputIdentifier();
    f.poll();

    // The user disables the controller's input and picks another output: that holds while
    // the ports stay listed.
    f.ports().setInputEnabled (input, false);
    f.ports().removeInputCallback (input, f.player());
    f.ports().setDefaultOutput ({});
    f.poll();
    EXPECT_FALSE (f.ports().isInputEnabled (input));
    EXPECT_EQ (f.ports().getDefaultOutputIdentifier(), "");

    // Unplugged and plugged in again.
    f.ports().unplugInput (input);
    f.ports().unplugOutput (output);
    f.poll();
    f.ports().plugInput ("Trelin", input);
    f.ports().plugOutput ("Trelin", output);
    f.poll();
    EXPECT_TRUE (f.ports().isInputEnabled (input));
    EXPECT_EQ (f.registrations (input), 1);
    EXPECT_EQ (f.ports().getDefaultOutputIdentifier(), output);
}

TEST (RootProcessor, DestructionUnhooksInputsAndLeavesNoDefaultOutput)
{
    RootRig f;
    const auto other = f.ports().plugOutput ("Other");
    f.poll();
    auto* player = f.player();
    f.ports().setDefaultOutput (other);

    f.rootProcessor.reset();
    EXPECT_EQ (f.ports().numRegistrations (f.controller.inputIdentifier(), player), 0);
    EXPECT_EQ (f.ports().getDefaultOutputIdentifier(), "");

    // The next project's engine finds the controller listed anew.
    f.poll();
    EXPECT_EQ (f.registrations (f.controller.inputIdentifier()), 1);
    EXPECT_EQ (f.ports().getDefaultOutputIdentifier(), f.controller.outputIdentifier());
}

TEST (RootProcessor, ControllerPageBecomesTheEditorPage)
{
    RootRig f;
    f.engine();
    f.root.setProperty (ModelIds::menuFromRemote, 3, nullptr);
    EXPECT_EQ ((int) f.root[ModelIds::menu], 3);

    // Unchanged: nothing is written.
    f.root.setProperty (ModelIds::menu, 1, nullptr);
    f.root.setProperty (ModelIds::menuFromRemote, 3, nullptr);
    EXPECT_EQ ((int) f.root[ModelIds::menu], 1);

    // Changes inside the subtree do not count.
    f.root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::menuFromRemote, 5, nullptr);
    EXPECT_EQ ((int) f.root[ModelIds::menu], 1);
}

TEST (RootProcessor, TrackSoundPageSelectsTheFirstArmedTracksSound)
{
    const auto selected = [] (RootRig& f, const juce::String& plugin)
    {
        for (const auto& format : f.root.getChildWithName (ModelIds::SOUND_LIST).getChildWithName (ModelIds::FORMAT_LIST))
            if (format[ModelIds::name] == "Probe")
                for (const auto& p : format.getChildWithName (ModelIds::PLUGIN_LIST))
                    if (p[ModelIds::name] == plugin)
                        return (bool) p[ModelIds::select];
        ADD_FAILURE() << "no plugin " << plugin;
        return false;
    };

    struct Case { const char* label; bool armA, armB; const char* expected; };
    const Case cases[] = {
        { "first armed of two", true, true, "Probe A" },
        { "second armed", false, true, "Probe B" },
        { "none armed", false, false, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto rootTree = EngineTest::makeRoot ({ EngineTest::probeTrack ("Probe A"), EngineTest::probeTrack ("Probe B") });
        // The sound lists show the probes' format too.
        rootTree.getChildWithName (ModelIds::SOUND_LIST).getChildWithName (ModelIds::FORMAT_LIST).appendChild (ModelDefaults::createFormat ("Probe"), nullptr);
        RootRig f (rootTree);
        // Two armed tracks exist only transiently, between the mirrors' writes.
        f.engine().getTrackList().getTrack (0)->setArm (c.armA);
        f.engine().getTrackList().getTrack (1)->setArm (c.armB);

        f.root.setProperty (ModelIds::menuFromRemote, 4, nullptr);
        EXPECT_EQ ((int) f.root[ModelIds::menu], 4);
        EXPECT_EQ (selected (f, "Probe A"), c.expected != nullptr && juce::String (c.expected) == "Probe A");
        EXPECT_EQ (selected (f, "Probe B"), c.expected != nullptr && juce::String (c.expected) == "Probe B");
    }
}

// The chain runs metronome, scene list, track list and playhead: the track list replaces the
// incoming MIDI by its own empty output, the playhead adds the transport's messages, and the
// metronome sees the window of the block before.
TEST (RootProcessor, ChainOrderAndWhatReachesTheDefaultOutput)
{
    RootRig f (EngineTest::makeRoot ({ EngineTest::probeTrack() }));
    f.poll();
    f.engine().prepareToPlay (48000.0, 500);
    f.root.getChildWithName (ModelIds::METRONOME).setProperty (ModelIds::play, true, nullptr);

    auto& clicks = f.engine().getMetronome().getClickSource();
    f.root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::play, true, nullptr);

    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    EXPECT_EQ (statusBytes (f.block (EngineTest::single (note))), (std::vector<juce::uint8> { 0xfa }));
    EXPECT_EQ (clicks.takePending(), Metronome::Click::none);
    EXPECT_EQ (statusBytes (f.block (EngineTest::single (note, 3))), (std::vector<juce::uint8> { 0xf8 }));
    EXPECT_EQ (clicks.takePending(), Metronome::Click::bar);

    // The armed track's plugin heard both notes.
    auto* probe = EngineTest::probeOf (f.root.getChildWithName (ModelIds::TRACK_LIST).getChild (0));
    ASSERT_NE (probe, nullptr);
    ASSERT_FALSE (probe->lastBlock().empty());
    EXPECT_TRUE (probe->lastBlock().front().message.isNoteOn());

    EXPECT_EQ (statusBytes (f.controller.received()), (std::vector<juce::uint8> { 0xfa, 0xf8 }));

    // Notes played on the controller reach the engine through the player, never the output.
    f.controller.noteOn (64, 90);
    f.controller.noteOff (64);
    f.root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::play, false, nullptr);
    EXPECT_EQ (statusBytes (f.block()), (std::vector<juce::uint8> { 0xfc }));
    for (const auto status : statusBytes (f.controller.received()))
        EXPECT_TRUE (status >= 0xf8 || status == 0xfa || status == 0xfc) << std::hex << (int) status;
}

TEST (RootProcessor, WithoutADefaultOutputTheBlocksMidiIsDropped)
{
    RootRig f;
    f.ports().unplugOutput (f.controller.outputIdentifier());
    f.poll();
    f.engine().prepareToPlay (48000.0, 500);
    f.root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::play, true, nullptr);
    f.block();
    f.ports().getSender().waitUntilDelivered();
    EXPECT_TRUE (f.ports().sentTo ({}).empty());
    EXPECT_TRUE (f.controller.received().empty());
}

TEST (RootProcessor, PrepareWritesTheRateThroughThePlayhead)
{
    RootRig f;
    f.engine().prepareToPlay (44100.0, 256);
    EXPECT_EQ ((double) f.root.getChildWithName (ModelIds::PLAYHEAD)[ModelIds::sampleRate], 44100.0);
}

// The root processor's prepare and release bracket every run of the device; the engine's
// lists stand in for the audio thread only outside them.
TEST (RootProcessor, PrepareAndReleaseBracketEveryDeviceRun)
{
    RootRig f;
    auto& playhead = f.engine().getPlayhead();
    EXPECT_FALSE (playhead.isDeviceRunning());
    for (int run = 0; run < 2; ++run)
    {
        f.engine().prepareToPlay (48000.0, 4096);
        EXPECT_TRUE (playhead.isDeviceRunning());
        f.block ({}, 4096);
        f.engine().releaseResources();
        EXPECT_FALSE (playhead.isDeviceRunning());
    }
}
