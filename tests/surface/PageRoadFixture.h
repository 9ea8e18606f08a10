// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The application's main component on the JACK device with the emulated controller linked:
// what the loop page's road has, for the other pages' roads.
#include "app/MainComponent.h"
#include "engine/RootProcessor.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/ControllerEmulator.h"
#include "support/JackCapture.h"
#include "support/TestSupport.h"
#include "surface/Remote.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class PageRoadFixture : public ::testing::Test
{
protected:
    using Rgb = ControllerEmulator::Rgb;
    static constexpr float audible = 0.01f;
    static constexpr float silent = 1.0e-4f;

    static juce::PluginDescription plainSynth()
    {
        juce::AudioPluginFormatManager formats;
        formats.addDefaultFormats();
        for (auto* format : formats.getFormats())
        {
            if (format->getName() != "VST3")
                continue;
            juce::KnownPluginList known;
            juce::OwnedArray<juce::PluginDescription> found;
            known.scanAndAddFile (TestSupport::fixturePlugin ("PlainSynth").getFullPathName(), true, found, *format);
            for (const auto* d : found)
                if (d->name == "Trelin Test Synth")
                    return *d;
        }
        return {};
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
        description = plainSynth();
        ASSERT_EQ (description.name, "Trelin Test Synth");
        main->getSoundList().getKnownPluginList().addType (description);
    }

    void TearDown() override { main.reset(); }

    juce::ValueTree root() { return main->getRoot(); }
    juce::ValueTree trackList() { return root().getChildWithName (ModelIds::TRACK_LIST); }
    juce::ValueTree sceneList() { return root().getChildWithName (ModelIds::SCENE_LIST); }
    juce::ValueTree playhead() { return root().getChildWithName (ModelIds::PLAYHEAD); }
    RootProcessor& engine() { return *main->getRootProcessor(); }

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

    // The knobs and slider zones: the pages here use none, so they keep what they showed.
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
    juce::PluginDescription description;
};
