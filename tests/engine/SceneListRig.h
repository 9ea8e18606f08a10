// SPDX-License-Identifier: GPL-3.0-or-later
// Scenes on a project of probe tracks: the scene list and the playhead run block by block in
// the root processor's order; 500 samples at 120 bpm and 48 kHz are 20 ticks.
#pragma once

#include "EngineTestSupport.h"

#include "engine/Clip.h"
#include "engine/ClipSnapList.h"
#include "engine/Scene.h"
#include "engine/TrackSnapList.h"
#include "model/AudioPropertyWrapper.h"

using namespace EngineTest;

namespace
{
constexpr int samplesPer20Ticks = 500;

struct Scenes
{
    explicit Scenes (int numTracks = 3, int numScenes = 3) : project (makeTracks (numTracks))
    {
        project.playhead.prepareToPlay (sampleRate, blockSize);
        for (int i = 0; i < numScenes; ++i)
            sceneListTree().appendChild (ModelDefaults::createScene(), nullptr);
    }

    static juce::ValueTree makeTracks (int n)
    {
        auto root = makeRoot();
        for (int i = 0; i < n; ++i)
            root.getChildWithName (ModelIds::TRACK_LIST).appendChild (probeTrack(), nullptr);
        return root;
    }

    juce::ValueTree sceneListTree() const { return project.root.getChildWithName (ModelIds::SCENE_LIST); }
    juce::ValueTree sceneTree (int i) const { return sceneListTree().getChild (i); }
    juce::ValueTree trackSnap (int track, int entry) const
    {
        return project.trackTree (track).getChildWithName (ModelIds::TRACK_SNAP_LIST).getChild (entry);
    }

    // Scene list first, playhead last, as in the root processor.
    void block (int numSamples = samplesPer20Ticks)
    {
        juce::AudioBuffer<float> audio (2, numSamples);
        audio.clear();
        juce::MidiBuffer midi;
        project.sceneList.processBlock (audio, midi);
        project.playhead.processBlock (audio, midi);
    }

    // Runs blocks until the window that the next block renders ends at `tick`.
    void runUntilWindowEnd (double tick)
    {
        while (project.playhead.getWindowEnd() < tick)
            block();
        ASSERT_EQ (project.playhead.getWindowEnd(), tick);
    }

    // The block that starts the transport renders the empty window [0, 0).
    void startTransport()
    {
        setPlay (true);
        block();
    }

    void setPlay (bool shouldPlay) { project.root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::play, shouldPlay, nullptr); }
    void launch (int scene, bool shouldLaunch = true, int quantization = 0)
    {
        sceneTree (scene).setProperty (ModelIds::launchQuantization, quantization, nullptr);
        sceneTree (scene).setProperty (ModelIds::launch, shouldLaunch, nullptr);
    }

    // A launch falls at the end of the window the next block renders: it is dispatched in the
    // block after.
    void launchAndDispatch (int scene)
    {
        launch (scene);
        block();
        block();
    }

    int currentIndex() const
    {
        for (int i = 0; i < project.sceneList.getNumScenes(); ++i)
            if (project.sceneList.getScene (i) == project.sceneList.getCurrentScene())
                return i;
        return -1;
    }

    std::vector<bool> arms() const
    {
        std::vector<bool> result;
        for (int t = 0; t < project.trackList.getNumTracks(); ++t)
            result.push_back (project.track (t).isArmed());
        return result;
    }

    Project project;
};
} // namespace
