// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The whole application with an emulated controller, on the JACK device: what a road on one
// page of the controller stands on.
#include "app/MainComponent.h"
#include "model/ModelIds.h"
#include "support/ControllerEmulator.h"
#include "support/JackCapture.h"
#include "support/TestSupport.h"
#include "surface/Remote.h"

#include <gtest/gtest.h>

#include <memory>

class SurfaceRoad : public ::testing::Test
{
protected:
    using Rgb = ControllerEmulator::Rgb;
    static constexpr float audible = 0.01f;
    static constexpr float silent = 1.0e-4f;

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
                    main->getSoundList().getKnownPluginList().addType (*d);
                    return *d;
                }
            }
        }
        return {};
    }

    juce::ValueTree root() { return main->getRoot(); }
    juce::ValueTree node (const juce::Identifier& type) { return root().getChildWithName (type); }
    juce::ValueTree trackList() { return node (ModelIds::TRACK_LIST); }
    juce::ValueTree playhead() { return node (ModelIds::PLAYHEAD); }
    juce::ValueTree keyboard() { return node (ModelIds::KEYBOARD); }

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

    ControllerEmulator controller; // installed before the engine
    JackCapture capture;
    std::unique_ptr<MainComponent> main;
};
