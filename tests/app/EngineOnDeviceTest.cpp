// SPDX-License-Identifier: GPL-3.0-or-later
// The whole engine on the JACK server with the dummy backend that the test script starts: the
// controller's notes go in through the emulated "Trelin" input and the device's output is
// recorded by a JACK client of the test.
#include "app/MainComponent.h"
#include "engine/RootProcessor.h"
#include "engine/Track.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/JackCapture.h"
#include "support/TestSupport.h"
#include "support/VirtualMidiPorts.h"

#include <gtest/gtest.h>

namespace
{
constexpr float audible = 0.01f;
constexpr float silent = 1.0e-4f;

struct InstrumentCase
{
    const char* label;
    const char* formatName;
    const char* pluginName;
    juce::File file() const
    {
        return juce::String (formatName) == "VST3" ? TestSupport::fixturePlugin ("PlainSynth")
                                                    : juce::File ("/usr/lib/vst/amsynth_vst.so");
    }
};

std::ostream& operator<< (std::ostream& os, const InstrumentCase& c) { return os << c.label; }

const InstrumentCase instruments[] = {
    { "PlainSynth", "VST3", "Trelin Test Synth" },
    { "Amsynth", "VST", "amsynth_vst" },
};

juce::PluginDescription describe (const InstrumentCase& c)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    for (auto* format : formats.getFormats())
    {
        if (format->getName() != c.formatName)
            continue;
        juce::KnownPluginList known;
        juce::OwnedArray<juce::PluginDescription> found;
        known.scanAndAddFile (c.file().getFullPathName(), true, found, *format);
        for (const auto* d : found)
            if (d->name == c.pluginName)
                return *d;
    }
    return {};
}

class EngineOnDevice : public testing::TestWithParam<InstrumentCase>
{
protected:
    void SetUp() override
    {
        // amsynth keeps its files below this folder of a user's home.
        TestSupport::temporaryHome().getChildFile (".local/share").createDirectory();

        main = std::make_unique<MainComponent>();
        if (main->getDeviceManager().getCurrentAudioDevice() == nullptr)
        {
            if (TestSupport::devicesRequired())
                FAIL() << "no audio device although the test script starts a JACK server";
            GTEST_SKIP() << "needs an audio device (a JACK server)";
        }
        ASSERT_TRUE (capture.isOpen());
        ASSERT_TRUE (TestSupport::pumpUntil ([this] { return capture.connectToThisProcess(); }, 3000));
    }

    void TearDown() override { main.reset(); }

    RootProcessor& engine() { return *main->getRootProcessor(); }
    juce::ValueTree track() { return main->getRoot().getChildWithName (ModelIds::TRACK_LIST).getChild (0); }

    // Lets the device run the given number of cycles: by default long enough (about 170 ms in
    // cycles of 256 samples) for the gain's and the panner's ramps to end.
    bool settle (int cycles = 32)
    {
        const int target = capture.cycles() + cycles;
        return TestSupport::pumpUntil ([&] { return capture.cycles() >= target; });
    }

    // The peaks of the next cycles alone.
    bool measure (int cycles = 8)
    {
        capture.resetPeaks();
        return settle (cycles);
    }

    bool bothAbove (float level)
    {
        return TestSupport::pumpUntil ([&] { return capture.peak (0) > level && capture.peak (1) > level; });
    }

    ControllerPorts controller; // the emulated controller, installed before the engine
    JackCapture capture;
    std::unique_ptr<MainComponent> main;
};
} // namespace

TEST_P (EngineOnDevice, ControllerNotesPlayTheArmedTracksPluginWithGainPanAndLevels)
{
    const auto description = describe (GetParam());
    ASSERT_EQ (description.name, GetParam().pluginName);
    main->getSoundList().getKnownPluginList().addType (description);

    // A track added to the running project, armed as every new track is.
    main->getRoot().getChildWithName (ModelIds::TRACK_LIST).appendChild (ModelDefaults::createTrack (GetParam().pluginName, GetParam().formatName), nullptr);
    ASSERT_EQ (engine().getTrackList().getNumTracks(), 1);
    auto* trackProcessor = engine().getTrackList().getTrack (0);
    ASSERT_NE (trackProcessor, nullptr);
    ASSERT_TRUE (trackProcessor->isArmed());
    ASSERT_NE (track()[ModelIds::pluginNode].getObject(), nullptr);

    // The poll hooks up the controller's ports.
    engine().timerCallback();
    ASSERT_TRUE (controller.ports().isInputEnabled (controller.inputIdentifier()));

    ASSERT_TRUE (measure());
    EXPECT_LT (capture.peak (0), silent);
    EXPECT_LT (capture.peak (1), silent);

    controller.noteOn (60, 110);
    EXPECT_TRUE (bothAbove (audible)) << capture.peak (0) << " " << capture.peak (1);

    // The meters reach the tree within one 10 ms publication of the message thread.
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return (double) track()[ModelIds::levelL] > audible && (double) track()[ModelIds::levelR] > audible; }, 1000))
        << (double) track()[ModelIds::levelL] << " " << (double) track()[ModelIds::levelR];

    // Hard left: the right channel falls silent.
    track().setProperty (ModelIds::pan, -1.0, nullptr);
    ASSERT_TRUE (settle());
    ASSERT_TRUE (measure());
    EXPECT_GT (capture.peak (0), audible);
    EXPECT_LT (capture.peak (1), silent);

    // The track's gain at its floor silences it; back at 0 dB it sounds again.
    track().setProperty (ModelIds::pan, 0.0, nullptr);
    track().setProperty (ModelIds::gain, -60.0, nullptr);
    ASSERT_TRUE (settle());
    ASSERT_TRUE (measure());
    EXPECT_LT (capture.peak (0), silent);
    EXPECT_LT (capture.peak (1), silent);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return (double) track()[ModelIds::levelL] < audible; }, 3000));

    track().setProperty (ModelIds::gain, 0.0, nullptr);
    EXPECT_TRUE (bothAbove (audible));

    controller.noteOff (60);

    // The controller hears the clock and its own dialogue, never its own notes echoed back.
    const auto received = controller.received();
    EXPECT_FALSE (received.empty()); // the MIDI clock runs while the transport is stopped
    for (const auto& m : received)
        EXPECT_FALSE (m.isNoteOnOrOff()) << m.getDescription();
}

INSTANTIATE_TEST_SUITE_P (Instruments, EngineOnDevice, testing::ValuesIn (instruments),
                          [] (const testing::TestParamInfo<InstrumentCase>& info) { return std::string (info.param.label); });
