// SPDX-License-Identifier: GPL-3.0-or-later
// Changing a track's plugin rebuilds processor graphs on the message thread while the device
// plays; the audio thread only picks up the finished render sequence. Measured on the JACK
// server with the dummy backend that the test script starts: the xruns that the device reports
// during 20 plugin swaps on the armed, sounding track of an eleven-track project, the longest
// time the engine's device callback took and how often it had to wait inside, against the same
// project at rest.
#include "engine/EngineTestSupport.h"
#include "engine/RootProcessor.h"
#include "support/AllocationGuard.h"
#include "support/DefaultDevice.h"
#include "support/VirtualMidiPorts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iomanip>
#include <iostream>
#include <sstream>

#include <sys/resource.h>

namespace
{
constexpr int swapsOnDevice = 20;
constexpr int cyclesBetweenSwaps = 10;
using EngineTest::macroSynthName;
using EngineTest::plainSynthName;

// Stands between the device and the engine's player and watches each of the player's
// callbacks: how long it took, and whether the thread gave up the processor inside it, of its
// own accord (it waited for something: a lock, a sleep) or because the system preempted it.
// It can also overrun one callback on purpose, to show that the device reports xruns at all.
class WatchedPlayer : public juce::AudioIODeviceCallback
{
public:
    explicit WatchedPlayer (juce::AudioIODeviceCallback& playerToWatch) : player (playerToWatch) {}

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override
    {
        rusage before {}, after {};
        getrusage (RUSAGE_THREAD, &before);
        const auto start = juce::Time::getHighResolutionTicks();

        player.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);

        if (overrunRequested.exchange (false))
        {
            // Busy, not asleep: the thread stays runnable as a slow engine would.
            const auto until = start + juce::Time::secondsToHighResolutionTicks (4 * numSamples / rate.load());
            while (juce::Time::getHighResolutionTicks() < until)
            {
            }
        }

        const auto elapsed = juce::Time::getHighResolutionTicks() - start;
        getrusage (RUSAGE_THREAD, &after);

        if (elapsed > longest.load())
            longest.store (elapsed);
        if (after.ru_nvcsw > before.ru_nvcsw)
            blocked.fetch_add (1);
        if (after.ru_nivcsw > before.ru_nivcsw)
            preempted.fetch_add (1);
        callbacks.fetch_add (1);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        rate.store (device->getCurrentSampleRate());
        player.audioDeviceAboutToStart (device);
    }

    void audioDeviceStopped() override { player.audioDeviceStopped(); }
    void audioDeviceError (const juce::String& message) override { player.audioDeviceError (message); }

    struct Stats
    {
        int callbacks;
        int blocked;
        int preempted;
        double longestMs;
    };

    // Message thread: what the callbacks since the last reset saw.
    Stats stats() const noexcept
    {
        return { callbacks.load() - callbacksAtReset, blocked.load(), preempted.load(),
                 juce::Time::highResolutionTicksToSeconds (longest.load()) * 1000.0 };
    }

    void reset() noexcept
    {
        callbacksAtReset = callbacks.load();
        blocked.store (0);
        preempted.store (0);
        longest.store (0);
    }

    int numCallbacks() const noexcept { return callbacks.load(); }
    void overrunOnce() noexcept { overrunRequested.store (true); }

private:
    juce::AudioIODeviceCallback& player;
    // Written by the audio thread, read and reset by the message thread.
    std::atomic<juce::int64> longest { 0 };
    std::atomic<int> callbacks { 0 }, blocked { 0 }, preempted { 0 };
    std::atomic<bool> overrunRequested { false };
    std::atomic<double> rate { 48000.0 };
    // Message thread only.
    int callbacksAtReset = 0;
};

struct DeviceEngine
{
    DeviceEngine()
        : root (EngineTest::rootWithSynthTracks (0)),
          soundList (root.getChildWithName (ModelIds::SOUND_LIST), deviceManager, EngineTest::Project::presetRoots())
    {
        TestSupport::openDefaultDevice (deviceManager);
        for (const auto& d : EngineTest::fixtureDescriptions())
            soundList.getKnownPluginList().addType (d);
        soundList.rebuildPluginLists();
    }

    ~DeviceEngine()
    {
        if (watched != nullptr)
            deviceManager.removeAudioCallback (watched.get());
        processor.reset();
        deviceManager.closeAudioDevice();
    }

    void start()
    {
        processor = std::make_unique<RootProcessor> (root, undoManager, deviceManager, soundList);
        // The engine's player runs behind the timing wrapper.
        watched = std::make_unique<WatchedPlayer> (processor->getPlayer());
        deviceManager.removeAudioCallback (&processor->getPlayer());
        deviceManager.addAudioCallback (watched.get());
    }

    // Lets the device run the given number of callbacks.
    bool run (int cycles)
    {
        const int target = watched->numCallbacks() + cycles;
        return TestSupport::pumpUntil ([&] { return watched->numCallbacks() >= target; }, 20000);
    }

    juce::ValueTree trackTree (int index) const { return root.getChildWithName (ModelIds::TRACK_LIST).getChild (index); }

    ControllerPorts controller; // installed before the engine asks for its ports
    juce::ValueTree root;
    juce::UndoManager undoManager;
    juce::AudioDeviceManager deviceManager;
    SoundList soundList;
    std::unique_ptr<RootProcessor> processor;
    std::unique_ptr<WatchedPlayer> watched;
};
} // namespace

TEST (PluginSwapOnDevice, XrunsDuringTwentyPluginSwapsOnTheJackDevice)
{
    DeviceEngine engine;
    auto* device = engine.deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
    {
        if (TestSupport::devicesRequired())
            FAIL() << "no audio device although the test script starts a JACK server";
        GTEST_SKIP() << "needs an audio device (a JACK server)";
    }
    ASSERT_EQ (device->getTypeName(), "JACK");
    ASSERT_TRUE (engine.soundList.hasPlugin (plainSynthName, "VST3") && engine.soundList.hasPlugin (macroSynthName, "VST3"));

    engine.start();
    engine.processor->timerCallback(); // hooks up the controller's ports
    engine.root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::play, true, nullptr);
    engine.root.getChildWithName (ModelIds::METRONOME).setProperty (ModelIds::play, true, nullptr);
    ASSERT_TRUE (engine.run (50));

    // The armed track sounds a held chord while its plugin changes under it.
    for (int note : { 60, 64, 67 })
        engine.controller.noteOn (note, 100);

    const double periodMs = 1000.0 * device->getCurrentBufferSizeSamples() / device->getCurrentSampleRate();

    // The swaps.
    int xruns = device->getXRunCount();
    engine.watched->reset();
    auto track = engine.trackTree (0);

    for (int i = 0; i < swapsOnDevice; ++i)
    {
        const auto& name = i % 2 == 0 ? macroSynthName : plainSynthName;
        track.setProperty (ModelIds::pluginName, name, nullptr);
        auto* plugin = EngineTest::pluginOf (track);
        ASSERT_NE (plugin, nullptr) << "swap " << i;
        EXPECT_EQ (plugin->getName(), name) << "swap " << i;
        ASSERT_TRUE (engine.run (cyclesBetweenSwaps));
    }

    const int swapXruns = device->getXRunCount() - xruns;
    const auto swaps = engine.watched->stats();

    // The same project at rest, for as many cycles.
    xruns = device->getXRunCount();
    engine.watched->reset();
    ASSERT_TRUE (engine.run (swaps.callbacks));
    const int restXruns = device->getXRunCount() - xruns;
    const auto rest = engine.watched->stats();

    // The device reports an xrun when the engine's callback overruns: one overrun on purpose.
    xruns = device->getXRunCount();
    engine.watched->overrunOnce();
    const bool overrunReported = TestSupport::pumpUntil ([&] { return device->getXRunCount() > xruns; }, 3000);

    for (int note : { 60, 64, 67 })
        engine.controller.noteOff (note);

    const auto describe = [] (const WatchedPlayer::Stats& stats, int xrunCount) {
        std::ostringstream text;
        text << std::fixed << std::setprecision (2) << stats.callbacks << " cycles, " << xrunCount << " xruns, longest engine callback "
             << stats.longestMs << " ms, callbacks that blocked " << stats.blocked << ", preempted " << stats.preempted;
        return text.str();
    };

    std::cout << std::fixed << std::setprecision (2) << "Device cycle " << periodMs << " ms. During " << swapsOnDevice
              << " plugin swaps: " << describe (swaps, swapXruns) << ". At rest: " << describe (rest, restXruns)
              << ". A deliberate overrun " << (overrunReported ? "was" : "was not") << " reported as an xrun." << std::endl;

    // The server is shared and runs without real-time scheduling, so xruns also come from
    // elsewhere (they do at rest): they are reported, not bounded. What the swaps must not do is
    // make the engine's callback wait. The framework allocates and frees in the first block of
    // each new render sequence, which may now and then meet the allocator's lock; a lock that
    // the swaps held against the audio thread would block it at nearly every swap. Under
    // ThreadSanitizer, whose runtime takes locks of its own on the audio thread, such a wait
    // cannot be told apart from the sanitizer's: the count is printed, not bounded.
    if (AllocationGuard::countsLocks())
        EXPECT_LE (swaps.blocked, 3);
    else
        std::cout << "Waits not bounded: " << AllocationGuard::whyLocksAreNotCounted() << std::endl;
}
