// SPDX-License-Identifier: GPL-3.0-or-later
// Launches of clips and scenes made as the transport starts (or stops and starts again): each
// plays from its grid point, and the model says what plays. The whole chain runs block by
// block in the root processor's order, as a device drives it.
#include "EngineTestSupport.h"

#include "engine/Clip.h"
#include "engine/ClipSnapList.h"
#include "engine/Scene.h"
#include "model/MusicalTime.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace EngineTest;

namespace LaunchAtStart
{
constexpr double bar = 3840.0;
constexpr int numTracks = 2;

// One bar in 4/4 with a short note on every beat: 60, 62, 64, 65.
juce::ValueTree beatClip (int launchQuantization)
{
    juce::MidiMessageSequence notes;
    const int keys[] = { 60, 62, 64, 65 };
    for (int beat = 0; beat < 4; ++beat)
    {
        notes.addEvent (juce::MidiMessage::noteOn (1, keys[beat], (juce::uint8) 100), beat * 960.0);
        notes.addEvent (juce::MidiMessage::noteOff (1, keys[beat]), beat * 960.0 + 240.0);
    }
    auto clip = ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, bar, 0.0), ModelDefaults::createTimeSig(), 0);
    clip.setProperty (ModelIds::launchQuantization, launchQuantization, nullptr);
    return clip;
}

enum class When
{
    stoppedWithABlockBetween, // launched, a block, then Play
    launchThenPlay,           // one message-thread turn
    playThenLaunch,           // one message-thread turn
    betweenPlayAndFirstBlock, // Play, the chores run, the launch, the chores run, then the first block
    standInBeforeFirstBlock,  // the same without a device: the message thread stands in for it
    inFirstBlock,             // while the first block runs, after the lists took the start
    afterFirstBlock,
    stopBeforeItsGridPoint,   // launched while playing, stopped before it was due, started again
    stopAndPlayInOneTurn,     // launched while playing, then Stop and Play in one turn
};

const char* nameOf (When w)
{
    switch (w)
    {
        case When::stoppedWithABlockBetween: return "stopped, a block between";
        case When::launchThenPlay:           return "launch then Play";
        case When::playThenLaunch:           return "Play then launch";
        case When::betweenPlayAndFirstBlock: return "between Play and the first block";
        case When::standInBeforeFirstBlock:  return "between Play and the first block, no device";
        case When::inFirstBlock:             return "in the first block";
        case When::afterFirstBlock:          return "after the first block";
        case When::stopBeforeItsGridPoint:   return "stopped before its grid point";
        case When::stopAndPlayInOneTurn:     return "Stop and Play in one turn";
    }
    return "";
}

struct Heard
{
    double sample; // from the transport's last start
    int key;
};

struct Chain
{
    Chain (double rate, int size, bool deviceRuns) : numSamples (size)
    {
        auto trackList = project.trackListTree();
        for (int t = 0; t < numTracks; ++t)
            trackList.appendChild (probeTrack(), nullptr);
        project.prepare (rate, size);
        project.playhead.setDeviceRunning (deviceRuns);
    }

    ~Chain() { project.playhead.setDeviceRunning (false); }

    void setPlay (bool play) { project.root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::play, play, nullptr); }

    double samplesPerTick() const { return MusicalTime::ticksToSamples (1.0, project.playhead.getTempo()); }

    // One block of the root chain; `duringBlock` runs after the lists, before the playhead.
    void block (const std::function<void()>& duringBlock = {})
    {
        juce::AudioBuffer<float> audio (2, numSamples);
        audio.clear();
        juce::MidiBuffer midi;
        project.playhead.beginBlock (numSamples);
        const auto start = project.playhead.getWindowStart();
        project.sceneList.processBlock (audio, midi);
        project.trackList.processBlock (audio, midi);
        if (duringBlock)
            duringBlock();
        project.playhead.processBlock (audio, midi);

        for (int t = 0; t < numTracks; ++t)
            if (auto* probe = probeOf (project.trackTree (t)))
                for (const auto& r : probe->lastBlock())
                    if (r.message.isNoteOn())
                        heard[(size_t) t].push_back ({ std::round (start * samplesPerTick()) + r.samplePosition, r.message.getNoteNumber() });
    }

    void runUntilWindowStart (double tick)
    {
        while (project.playhead.getWindowStart() < tick)
            block();
    }

    Project project { makeRoot() };
    int numSamples;
    std::vector<Heard> heard[numTracks];
};

// The note-ons that a bar of beatClip started in sync at `from` plays up to `to`.
std::vector<std::pair<double, int>> expectedNoteOns (double from, double to)
{
    const int keys[] = { 60, 62, 64, 65 };
    std::vector<std::pair<double, int>> result;
    for (int k = (int) std::ceil (from / 960.0); k * 960.0 < to; ++k)
        result.push_back ({ k * 960.0, keys[k % 4] });
    return result;
}

std::string heardText (const std::vector<Heard>& heard, double samplesPerTick)
{
    std::string text;
    for (const auto& h : heard)
        text += std::to_string (h.sample / samplesPerTick) + ":" + std::to_string (h.key) + " ";
    return text;
}
} // namespace LaunchAtStart

TEST (TransportStart, ALaunchMadeAsTheTransportStartsPlaysFromItsGridAndTheModelSaysSo)
{
    using namespace LaunchAtStart;
    const When whens[] = { When::stoppedWithABlockBetween, When::launchThenPlay, When::playThenLaunch,
                           When::betweenPlayAndFirstBlock, When::standInBeforeFirstBlock, When::inFirstBlock,
                           When::afterFirstBlock, When::stopBeforeItsGridPoint, When::stopAndPlayInOneTurn };
    const int grids[] = { 0, MusicalTime::beatGrid, MusicalTime::barGrid };
    std::vector<std::string> failures;

    for (const bool scene : { false, true })
        for (const auto when : whens)
            for (const auto grid : grids)
                for (const double rate : { 44100.0, 48000.0 })
                    for (const int size : { 64, 256, 4096 })
                    {
                        const auto what = std::string (scene ? "scene, " : "clips, ") + nameOf (when) + ", grid " + std::to_string (grid)
                                          + ", " + std::to_string ((int) rate) + " Hz, " + std::to_string (size) + " samples";

                        Chain chain (rate, size, when != When::standInBeforeFirstBlock);
                        auto& project = chain.project;
                        std::vector<juce::ValueTree> clips;
                        for (int t = 0; t < numTracks; ++t)
                        {
                            auto clip = beatClip (scene ? 0 : grid);
                            project.trackTree (t).getChildWithName (ModelIds::CLIP_LIST).appendChild (clip, nullptr);
                            clips.push_back (clip);
                        }

                        auto sceneNode = ModelDefaults::createScene();
                        project.root.getChildWithName (ModelIds::SCENE_LIST).appendChild (sceneNode, nullptr);
                        sceneNode.setProperty (ModelIds::launchQuantization, grid, nullptr);
                        for (auto& clip : clips)
                            clip.getChildWithName (ModelIds::CLIP_SNAP_LIST).getChild (0).setProperty (ModelIds::launch, true, nullptr);

                        // Where the launch falls: the first grid point at or after the window end
                        // of the moment.
                        double launchedAt = -1.0;
                        auto launch = [&] {
                            launchedAt = MusicalTime::quantiseUp (grid, project.playhead.getWindowEnd(), project.playhead.getTimeSig(), 100);
                            if (scene)
                                sceneNode.setProperty (ModelIds::launch, true, nullptr);
                            else
                                for (auto& clip : clips)
                                    clip.setProperty (ModelIds::launch, true, nullptr);
                        };

                        switch (when)
                        {
                            case When::stoppedWithABlockBetween:
                                launch();
                                chain.block();
                                chain.setPlay (true);
                                chain.block();
                                break;
                            case When::launchThenPlay:
                                launch();
                                chain.setPlay (true);
                                chain.block();
                                break;
                            case When::playThenLaunch:
                                chain.setPlay (true);
                                launch();
                                chain.block();
                                break;
                            case When::betweenPlayAndFirstBlock:
                            case When::standInBeforeFirstBlock:
                                chain.setPlay (true);
                                project.chores.tick();
                                launch();
                                project.chores.tick();
                                project.chores.tick();
                                project.chores.tick();
                                chain.block();
                                break;
                            case When::inFirstBlock:
                                chain.setPlay (true);
                                chain.block (launch);
                                break;
                            case When::afterFirstBlock:
                                chain.setPlay (true);
                                chain.block();
                                launch();
                                break;
                            case When::stopBeforeItsGridPoint:
                            case When::stopAndPlayInOneTurn:
                                chain.setPlay (true);
                                chain.block();
                                chain.runUntilWindowStart (1000.0);
                                launch();
                                chain.setPlay (false);
                                if (when == When::stopBeforeItsGridPoint)
                                {
                                    chain.block();
                                    chain.block();
                                }
                                for (auto& heard : chain.heard)
                                    heard.clear();
                                // Placed on its grid from the new start.
                                launchedAt = 0.0;
                                chain.setPlay (true);
                                chain.block();
                                break;
                        }

                        // Two beats show the grid point and the phase.
                        const auto until = launchedAt + 1920.0 + 1.0;
                        chain.runUntilWindowStart (until);
                        AudioPropertyWrapperFlusher::flushNow();

                        const auto expected = expectedNoteOns (launchedAt, chain.project.playhead.getWindowStart());
                        const auto spt = chain.samplesPerTick();
                        std::string problems;
                        for (int t = 0; t < numTracks; ++t)
                        {
                            const auto& heard = chain.heard[t];
                            bool same = heard.size() == expected.size();
                            for (size_t i = 0; same && i < heard.size(); ++i)
                                same = heard[i].key == expected[i].second && std::abs (heard[i].sample - expected[i].first * spt) <= 0.5 + 1e-6;
                            const auto& clip = clips[(size_t) t];
                            if (! same)
                                problems += " track " + std::to_string (t) + " heard " + heardText (heard, spt) + ";";
                            if (! (bool) clip[ModelIds::launch] || ! (bool) clip[ModelIds::play] || (double) clip[ModelIds::startTicks] != launchedAt)
                                problems += " clip " + std::to_string (t) + " launch " + clip[ModelIds::launch].toString().toStdString() + " play "
                                            + clip[ModelIds::play].toString().toStdString() + " startTicks " + clip[ModelIds::startTicks].toString().toStdString() + ";";
                        }
                        if (scene
                            && (! (bool) sceneNode[ModelIds::launch] || ! (bool) sceneNode[ModelIds::play] || (double) sceneNode[ModelIds::startTicks] != launchedAt
                                || project.sceneList.getCurrentScene() != project.sceneList.getScene (0)))
                            problems += " scene launch " + sceneNode[ModelIds::launch].toString().toStdString() + " play "
                                        + sceneNode[ModelIds::play].toString().toStdString() + " startTicks "
                                        + sceneNode[ModelIds::startTicks].toString().toStdString() + ";";
                        if (! problems.empty())
                            failures.push_back (what + " (from tick " + std::to_string (launchedAt) + "):" + problems);
                    }

    std::string text;
    for (const auto& f : failures)
        text += f + "\n";
    EXPECT_TRUE (failures.empty()) << failures.size() << " cases fail:\n" << text;
}
