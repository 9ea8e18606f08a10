// SPDX-License-Identifier: GPL-3.0-or-later
// What the editor costs the message thread.
//
// 1. Painting the whole editor once into an image, at its logical size and at the window's
//    scale on a 1080-pixel display (median of 40 paints).
// 2. With a display and the JACK dummy server: the main component on the desktop showing the loop
//    page, with a project of eleven tracks of the fixture synth, each with four clips of which one
//    is launched (its ring turning), and the transport running. Reported is the message thread's
//    CPU time over 10 s as a share of one core, once with silent tracks and once with every
//    track's meter set to a new level every 10 ms, as when all eleven sound, and for each the
//    property changes a listener on ROOT hears per second; and the paint of the whole editor with
//    that page shown.
//
// Usage: trelin_editor_benchmark [--fixtures DIR]
#include "app/MainComponent.h"
#include "editor/RootEditor.h"
#include "engine/RootProcessor.h"
#include "engine/Track.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>
#include <sys/resource.h>

#ifndef TRELIN_FIXTURE_DIR
 #define TRELIN_FIXTURE_DIR ""
#endif

namespace
{
double paintMs (juce::Component& c, float scale)
{
    juce::Image image (juce::Image::RGB, (int) (c.getWidth() * scale), (int) (c.getHeight() * scale), false);
    std::vector<double> times;
    for (int i = 0; i < 40; ++i)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        const auto t0 = std::chrono::steady_clock::now();
        c.paintEntireComponent (g, true);
        times.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - t0).count());
    }
    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}

struct CpuSeconds
{
    double user, system;
};

CpuSeconds threadCpuSeconds()
{
    rusage u {};
    getrusage (RUSAGE_THREAD, &u);
    return { (double) u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6, (double) u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6 };
}

struct WakeCounter : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        ++wakeUps;
        ++byProperty[tree.getType().toString() + " " + property.toString()];
    }
    int wakeUps = 0;
    std::map<juce::String, int> byProperty;
};

// The message thread's share of one core, and the ROOT wake-ups per second, over the given time.
void measureMessageThread (const char* what, juce::ValueTree root, double seconds)
{
    WakeCounter counter;
    root.addListener (&counter);
    const auto cpu0 = threadCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000));
    const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
    const auto cpu1 = threadCpuSeconds();
    root.removeListener (&counter);
    const double user = 100.0 * (cpu1.user - cpu0.user) / wall, system = 100.0 * (cpu1.system - cpu0.system) / wall;
    std::printf ("message thread, transport running, %s: %.1f %% of one core (user %.1f, system %.1f), %.0f ROOT wake-ups a second\n",
                 what, user + system, user, system, counter.wakeUps / wall);
    std::vector<std::pair<int, juce::String>> writes;
    for (const auto& [name, count] : counter.byProperty)
        writes.emplace_back (count, name);
    std::sort (writes.rbegin(), writes.rend());
    std::printf ("  most written:");
    for (size_t i = 0; i < std::min<size_t> (writes.size(), 6); ++i)
        std::printf (" %s %.0f/s;", writes[i].second.toRawUTF8(), writes[i].first / wall);
    std::printf ("\n");
}

// Sets every track's meter as the audio thread does when the track sounds; the engine's
// meters hand the levels on from there.
struct LevelWriter : juce::Timer
{
    explicit LevelWriter (TrackList& tl) : trackList (tl) {}
    void timerCallback() override
    {
        ++tick;
        for (int i = 0; i < trackList.getNumTracks(); ++i)
        {
            auto& meter = trackList.getTrack (i)->getLevelMeter();
            meter.setLevelL ((float) (0.5 + 0.45 * std::sin (tick * 0.07 + i)));
            meter.setLevelR ((float) (0.5 + 0.45 * std::cos (tick * 0.05 + i)));
        }
    }
    TrackList& trackList;
    int tick = 0;
};
} // namespace

int main (int argc, char** argv)
{
    juce::File fixtures { juce::String (TRELIN_FIXTURE_DIR) };
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--fixtures")
            fixtures = juce::File (juce::String (argv[i + 1]));

    juce::ScopedJuceInitialiser_GUI gui;
    auto main = std::make_unique<MainComponent>();
    main->setSize (1135, 830);

    std::printf ("paint, whole editor once: %.2f ms at 1135x830, %.2f ms at 1.253 (1422x1040)\n",
                 paintMs (*main->getRootEditor(), 1.0f), paintMs (*main->getRootEditor(), 1.2530f));

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        std::printf ("idle share: needs a display (and the JACK dummy server)\n");
        return 0;
    }
    if (main->getDeviceManager().getCurrentAudioDevice() == nullptr)
        std::printf ("note: no audio device open (start the JACK dummy server); the transport does not run\n");

    juce::VST3PluginFormat vst3;
    juce::OwnedArray<juce::PluginDescription> found;
    main->getSoundList().getKnownPluginList().scanAndAddFile (fixtures.getChildFile ("PlainSynth.vst3").getFullPathName(), true, found, vst3);
    auto project = ModelDefaults::createRoot();
    auto trackList = project.getChildWithName (ModelIds::TRACK_LIST);
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);
    for (int i = 0; i < 11; ++i)
    {
        auto track = ModelDefaults::createTrack ("Trelin Test Synth", "VST3");
        track.setProperty (ModelIds::arm, i == 0, nullptr);
        for (int c = 0; c < 4; ++c)
            track.getChildWithName (ModelIds::CLIP_LIST)
                .appendChild (ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, 3840.0 * (c + 1), 0.0),
                                                         ModelDefaults::createTimeSig(), 0),
                              nullptr);
        trackList.appendChild (track, nullptr);
    }
    main->loadProject (project);
    auto root = main->getRoot();
    trackList = root.getChildWithName (ModelIds::TRACK_LIST);
    if (trackList.getNumChildren() != 11)
    {
        std::printf ("the project of eleven tracks was refused (fixture plugin not found in %s)\n", fixtures.getFullPathName().toRawUTF8());
        return 1;
    }

    main->setBounds (0, 0, 1422, 1040);
    main->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    main->setVisible (true);
    root.setProperty (ModelIds::menu, 3, nullptr);
    root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::play, true, nullptr);
    for (int i = 0; i < 11; ++i)
        trackList.getChild (i).getChildWithName (ModelIds::CLIP_LIST).getChild (0).setProperty (ModelIds::launch, true, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (3000);
    std::printf ("paint, whole editor with the loop page, 11 tracks of 4 clips, one launched each: %.2f ms at 1135x830, %.2f ms at 1.253\n",
                 paintMs (*main->getRootEditor(), 1.0f), paintMs (*main->getRootEditor(), 1.2530f));

    measureMessageThread ("11 silent tracks", root, 10.0);
    LevelWriter writer (main->getRootProcessor()->getTrackList());
    writer.startTimer (10);
    measureMessageThread ("11 tracks with moving meters", root, 10.0);
    writer.stopTimer();

    main->removeFromDesktop();
    main.reset();
    return 0;
}
