// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The whole application with an emulated controller, on the JACK device: what a road on one
// page of the controller stands on.
#include "PagePrinter.h"
#include "app/MainComponent.h"
#include "engine/RootProcessor.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/MusicalTime.h"
#include "support/ControllerEmulator.h"
#include "support/JackCapture.h"
#include "support/TestSupport.h"
#include "surface/LongPressPad.h"
#include "surface/Remote.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

class SurfaceRoad : public ::testing::Test
{
protected:
    using Rgb = ControllerEmulator::Rgb;
    static constexpr float audible = 0.01f;
    static constexpr float silent = 1.0e-4f;
    static constexpr double beatTicks = 960.0, barTicks = 3840.0;

    static bool onGrid (double tick, double grid) { return std::abs (tick - grid * std::round (tick / grid)) < 1.0e-6; }

    // One bar of a held C major chord.
    static juce::ValueTree makeChordClip()
    {
        juce::MidiMessageSequence notes;
        for (int note : { 60, 64, 67 })
        {
            notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0.0);
            notes.addEvent (juce::MidiMessage::noteOff (1, note), barTicks - 240.0);
        }
        return ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, barTicks, 0.0), ModelDefaults::createTimeSig(), 0);
    }

    void SetUp() override
    {
        main = std::make_unique<MainComponent>();
        if (main->getDeviceManager().getCurrentAudioDevice() == nullptr)
        {
            if (TestSupport::devicesRequired())
                FAIL() << "no audio device although the test script starts a JACK server";
            GTEST_SKIP() << "needs an audio device (a JACK server)";
        }
        controller.forwardChangesTo (main->getDeviceManager());
        ASSERT_TRUE (capture.isOpen());
        ASSERT_TRUE (TestSupport::pumpUntil ([this] { return capture.connectToThisProcess(); }, 3000));
    }

    void TearDown() override { main.reset(); }

    // Makes a fixture plugin known to the sound library; answers its description.
    juce::PluginDescription addFixture (const juce::String& file, const juce::String& name)
    {
        juce::AudioPluginFormatManager formats;
        formats.addDefaultFormats();
        for (auto* format : formats.getFormats())
        {
            if (format->getName() != "VST3")
                continue;
            juce::KnownPluginList known;
            juce::OwnedArray<juce::PluginDescription> found;
            known.scanAndAddFile (TestSupport::fixturePlugin (file).getFullPathName(), true, found, *format);
            for (const auto* d : found)
            {
                if (d->name == name)
                {
                    auto& known = main->getSoundList().getKnownPluginList();
                    known.addType (*d);
                    // The sound list takes a new known plugin on its next timer tick, rescanning
                    // the preset folders: done now, before a test writes its own library into the
                    // tree, which that rescan would wipe whenever the tick happened to come later.
                    known.dispatchPendingMessages();
                    main->getSoundList().timerCallback();
                    return *d;
                }
            }
        }
        return {};
    }

    // A pad held this long reaches its long press: the project's ticks, pumped by the test (the
    // real timer may add some of its own meanwhile, with the same result).
    void holdTimePasses()
    {
        for (int i = 0; i < LongPressPad::holdTicks; ++i)
            engine().getChores().tick();
    }

    juce::ValueTree root() { return main->getRoot(); }
    // The page the controller is on, in the tree.
    Page shownPage() { return juce::VariantConverter<Page>::fromVar (root()[ModelIds::menuFromRemote]); }
    // A page as the controller's dialogue numbers it.
    static int number (Page page) { return static_cast<int> (page); }
    juce::ValueTree node (const juce::Identifier& type) { return root().getChildWithName (type); }
    juce::ValueTree trackList() { return node (ModelIds::TRACK_LIST); }
    juce::ValueTree playhead() { return node (ModelIds::PLAYHEAD); }
    juce::ValueTree keyboard() { return node (ModelIds::KEYBOARD); }
    juce::ValueTree sceneList() { return node (ModelIds::SCENE_LIST); }
    juce::ValueTree clipList (int track) { return trackList().getChild (track).getChildWithName (ModelIds::CLIP_LIST); }
    RootProcessor& engine() { return *main->getRootProcessor(); }

    static juce::AudioProcessor* pluginOf (const juce::ValueTree& track)
    {
        auto* graphNode = dynamic_cast<juce::AudioProcessorGraph::Node*> (track[ModelIds::pluginNode].getObject());
        return graphNode != nullptr ? graphNode->getProcessor() : nullptr;
    }

    // The surface has found the controller both ways and shows page 0.
    bool linked()
    {
        return TestSupport::pumpUntil ([this]
                                       {
                                           auto* remote = main->getRemote();
                                           return remote != nullptr && remote->getInput().isAttached() && remote->getOutput().isConnected()
                                                  && controller.page() == 0;
                                       });
    }

    // The peaks of the next device cycles alone.
    bool measure (int cycles = 16)
    {
        capture.resetPeaks();
        const int target = capture.cycles() + cycles;
        return TestSupport::pumpUntil ([&] { return capture.cycles() >= target; });
    }

    bool bothAbove (float level)
    {
        return TestSupport::pumpUntil ([&] { return capture.peak (0) > level && capture.peak (1) > level; });
    }

    // Press and release in one delivery, handled in one pass of the message loop: however
    // slow the machine, no hold time can pass between them.
    void tapPad (int pad)
    {
        const auto message = [] (int command, std::vector<std::uint8_t> data)
        {
            const auto bytes = ControllerEmulator::frame (command, data);
            return juce::MidiMessage (bytes.data(), (int) bytes.size());
        };
        controller.deliver ({ message (0x06, { (std::uint8_t) pad, 0x7f }), message (0x06, { (std::uint8_t) pad, 0x00 }) });
        ControllerEmulator::settle();
    }

    // The emulator's pads as a picture: the given pads in their colours, every other one black.
    void expectPads (const std::vector<std::pair<int, juce::Colour>>& lit, const char* step)
    {
        std::vector<bool> isLit (61, false);
        for (auto& [pad, colour] : lit)
        {
            isLit[(size_t) pad] = true;
            EXPECT_EQ (controller.padColour (pad), Rgb::of (colour)) << step << ": pad " << pad;
        }
        for (int pad = 0; pad < 61; ++pad)
            if (! isLit[(size_t) pad])
                EXPECT_EQ (controller.padColour (pad), Rgb::of (colourPalette::black)) << step << ": pad " << pad;
    }

    // Buttons 0 to 7 as the page shows them, the unlisted ones black.
    void expectButtons (const std::vector<std::pair<int, juce::Colour>>& lit, const char* step)
    {
        for (int button = 0; button <= RemoteButtonIndex::up; ++button)
        {
            auto expected = colourPalette::black;
            for (auto& [b, colour] : lit)
                if (b == button)
                    expected = colour;
            EXPECT_EQ (controller.buttonColour (button), Rgb::of (expected)) << step << ": button " << button;
        }
    }

    // The knobs and slider zones, for pages that use none and so keep what they showed.
    std::vector<Rgb> knobsAndZones()
    {
        std::vector<Rgb> picture;
        for (int knob = 0; knob < 4; ++knob)
            picture.push_back (controller.knobColour (knob));
        for (int zone = 0; zone < 6; ++zone)
            picture.push_back (controller.sliderZoneColour (zone));
        return picture;
    }

    ControllerEmulator controller; // installed before the engine
    JackCapture capture;
    std::unique_ptr<MainComponent> main;
};

// A road whose tracks play the plain fixture synth, known to the sound library from the start.
class PlainSynthRoad : public SurfaceRoad
{
protected:
    void SetUp() override
    {
        SurfaceRoad::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        description = addFixture ("PlainSynth", "Trelin Test Synth");
        ASSERT_EQ (description.name, "Trelin Test Synth");
    }

    juce::PluginDescription description;
};
