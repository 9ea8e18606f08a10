// SPDX-License-Identifier: GPL-3.0-or-later
// Runs against the JACK server with the dummy backend that the test script starts.
#include "app/MainComponent.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The output channels of the set-up the device manager opened. (The device's own report of
// active ports comes from JACK's thread and lags behind under load.)
int settledSetupOutputs (juce::AudioDeviceManager& dm, int expected)
{
    const auto setupOutputs = [&] { return dm.getAudioDeviceSetup().outputChannels.countNumberOfSetBits(); };
    TestSupport::pumpUntil ([&] { return setupOutputs() == expected; }, 3000);
    const auto outputs = setupOutputs();
    if (auto* device = dm.getCurrentAudioDevice(); device != nullptr && outputs != expected)
        ADD_FAILURE() << "The device is " << (device->isOpen() ? "open" : "not open") << ", with active outputs "
                      << device->getActiveOutputChannels().toString (2) << "; the saved state: "
                      << MainComponent::deviceStateFile().loadFileAsString();
    return outputs;
}
} // namespace

TEST (DeviceSetup, FirstStartOpensTheDefaultDeviceAndWritesNoStateUntilAChange)
{
    const auto file = MainComponent::deviceStateFile();
    ASSERT_FALSE (file.getParentDirectory().exists());

    MainComponent main;
    auto& dm = main.getDeviceManager();
    TRELIN_REQUIRE_AUDIO_DEVICE (dm);

    EXPECT_TRUE (file.getParentDirectory().isDirectory());
    EXPECT_EQ (dm.getCurrentAudioDeviceType(), "JACK");
    EXPECT_EQ (settledSetupOutputs (dm, 2), 2);
    EXPECT_EQ (dm.getCurrentAudioDevice()->getActiveInputChannels().countNumberOfSetBits(), 0);

    TestSupport::pump (50);
    EXPECT_FALSE (file.existsAsFile());
}

TEST (DeviceSetup, AChangeIsWrittenAndRestoredAtTheNextStart)
{
    const auto file = MainComponent::deviceStateFile();
    {
        MainComponent main;
        auto& dm = main.getDeviceManager();
        TRELIN_REQUIRE_AUDIO_DEVICE (dm);

        auto setup = dm.getAudioDeviceSetup();
        setup.useDefaultOutputChannels = false;
        setup.outputChannels.clear();
        setup.outputChannels.setBit (0);
        ASSERT_TRUE (dm.setAudioDeviceSetup (setup, true).isEmpty());

        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return file.existsAsFile(); }));
        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("DEVICESETUP"));
        // The channel chosen, not what the device found connected at the instant it opened (on
        // a loaded machine, before the server had connected it: none).
        EXPECT_EQ (xml->getStringAttribute ("audioDeviceOutChans"), "1");
        // The framework's default text format: CR LF line ends.
        EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));
    }

    MainComponent restarted;
    auto& dm = restarted.getDeviceManager();
    TRELIN_REQUIRE_AUDIO_DEVICE (dm);
    EXPECT_EQ (settledSetupOutputs (dm, 1), 1);
}

TEST (DeviceSetup, AForeignRootElementFallsBackToTheDefaultDevice)
{
    const auto file = MainComponent::deviceStateFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // The same content under another root name must be ignored.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<OTHERSETUP deviceType=\"JACK\" audioOutputChannels=\"1\"/>\n"));

    MainComponent main;
    auto& dm = main.getDeviceManager();
    TRELIN_REQUIRE_AUDIO_DEVICE (dm);
    EXPECT_EQ (settledSetupOutputs (dm, 2), 2);
}

TEST (DeviceSetup, AnUnreadableStateFileFallsBackToTheDefaultDevice)
{
    const auto file = MainComponent::deviceStateFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<DEVICESETUP deviceType="));

    MainComponent main;
    auto& dm = main.getDeviceManager();
    TRELIN_REQUIRE_AUDIO_DEVICE (dm);
    EXPECT_EQ (settledSetupOutputs (dm, 2), 2);
}
