// SPDX-License-Identifier: GPL-3.0-or-later
// The device tests run against the JACK server with the dummy backend that the test script
// starts.
#include "support/ControllerEmulator.h"
#include "support/DefaultDevice.h"
#include "support/TestSupport.h"
#include "surface/ActiveSensing.h"

#include <gtest/gtest.h>

namespace
{
struct ActiveSensingTest : public ::testing::Test
{
    ControllerEmulator controller;
    juce::AudioDeviceManager deviceManager;

    // Connects the emulator before each test body creates its ActiveSensing.
    ActiveSensingTest() { controller.connect(); }

    static void runBlock (ActiveSensing& sensing)
    {
        // A stereo block of 64 samples with an empty MIDI buffer; the tests using it look only at
        // what reaches the controller.
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        sensing.processBlock (buffer, midi);
    }
};
} // namespace

TEST_F (ActiveSensingTest, SilencesTheBlockThatHoldsTheDevicesInput)
{
    ActiveSensing sensing (deviceManager);
    juce::AudioBuffer<float> buffer (2, 128);
    // Every sample is set to 0.5, so a magnitude of zero afterwards shows that processBlock
    // cleared the block.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 128; ++i)
            buffer.setSample (ch, i, 0.5f);
    juce::MidiBuffer midi;

    sensing.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 128), 0.0f);
}

TEST_F (ActiveSensingTest, ADueKeepAliveGoesOutWithTheNextBlockOnce)
{
    ActiveSensing sensing (deviceManager);
    // With the timer stopped, only the explicit hiResTimerCallback calls below make a keep-alive
    // due.
    sensing.stopTimer();

    runBlock (sensing);
    EXPECT_EQ (controller.numKeepAlives(), 0);

    sensing.hiResTimerCallback();
    EXPECT_EQ (controller.numKeepAlives(), 0); // the timer itself sends nothing
    runBlock (sensing);
    runBlock (sensing);
    // Two blocks after one tick give exactly one keep-alive, so the first block uses the tick up.
    EXPECT_EQ (controller.numKeepAlives(), 1);
    // The keep-alive is counted apart from the dialogue, which stays empty.
    EXPECT_TRUE (controller.dialogue().empty());
}

TEST_F (ActiveSensingTest, WithoutDefaultOutputTheDueKeepAliveIsDropped)
{
    ActiveSensing sensing (deviceManager);
    sensing.stopTimer();
    // With no default output, the due keep-alive has nowhere to go; reconnecting afterwards must
    // not deliver it late.
    controller.ports().setDefaultOutput ({});

    sensing.hiResTimerCallback();
    runBlock (sensing);
    controller.connect();
    runBlock (sensing);

    EXPECT_EQ (controller.numKeepAlives(), 0);
}

TEST_F (ActiveSensingTest, TicksEvery300Milliseconds)
{
    ActiveSensing sensing (deviceManager);
    EXPECT_EQ (sensing.getTimerInterval(), 300);
}

TEST_F (ActiveSensingTest, NoKeepAliveWithoutARunningDevice)
{
    ActiveSensing sensing (deviceManager);
    // The fixture never opens a device, so none is running here.
    ASSERT_EQ (deviceManager.getCurrentAudioDevice(), nullptr);

    sensing.hiResTimerCallback();
    // Gives any send time to arrive before the count is checked.
    ControllerEmulator::settle();
    EXPECT_EQ (controller.numKeepAlives(), 0);
}

TEST_F (ActiveSensingTest, OnARunningDeviceEachTickSendsOneKeepAlive)
{
    ActiveSensing sensing (deviceManager);
    sensing.stopTimer();
    TestSupport::openDefaultDevice (deviceManager);
    TRELIN_REQUIRE_AUDIO_DEVICE (deviceManager);

    sensing.hiResTimerCallback();
    // Here the running device's own blocks consume the tick, not runBlock.
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return controller.numKeepAlives() >= 1; }));

    // Later blocks of the device find no tick and send nothing (a block lasts about 5 ms).
    TestSupport::pump (60);
    EXPECT_EQ (controller.numKeepAlives(), 1);

    // Closed before sensing and the device manager are destroyed at the end of the test.
    deviceManager.closeAudioDevice();
}

TEST_F (ActiveSensingTest, OnARunningDeviceTheTimerKeepsTheControllerAwake)
{
    TestSupport::openDefaultDevice (deviceManager);
    TRELIN_REQUIRE_AUDIO_DEVICE (deviceManager);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    ActiveSensing sensing (deviceManager);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return controller.numKeepAlives() >= 3; }, 5000));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    // Never more than one per tick.
    EXPECT_LE (controller.numKeepAlives(), (int) (elapsed / ActiveSensing::intervalMs) + 1);
    EXPECT_TRUE (controller.dialogue().empty());
}
