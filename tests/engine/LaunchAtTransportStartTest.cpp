// SPDX-License-Identifier: GPL-3.0-or-later
// Launches of clips and scenes made as the transport starts (or stops and starts again): each
// plays from its grid point, and the model says what plays. The whole chain runs block by
// block in the root processor's order, as a device drives it; where the message thread acts
// inside a block, the block runs on a thread of its own.
#include "EngineTestSupport.h"

#include "engine/Clip.h"
#include "engine/ClipSnapList.h"
#include "engine/Scene.h"
#include "engine/TransportRequests.h"
#include "model/MusicalTime.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <thread>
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

// A beat clip on every track of the chain and a scene whose snapshot launches them all: what
// is launched (the clips, each on the grid, or the scene on it), and what the chain then plays.
struct Launched
{
    Launched (Chain& c, bool launchesScene, int launchGrid) : chain (c), scene (launchesScene), grid (launchGrid)
    {
        auto& project = chain.project;
        for (int t = 0; t < numTracks; ++t)
        {
            auto clip = beatClip (scene ? 0 : grid);
            project.trackTree (t).getChildWithName (ModelIds::CLIP_LIST).appendChild (clip, nullptr);
            clips.push_back (clip);
        }

        project.root.getChildWithName (ModelIds::SCENE_LIST).appendChild (sceneNode, nullptr);
        sceneNode.setProperty (ModelIds::launchQuantization, grid, nullptr);
        for (auto& clip : clips)
            clip.getChildWithName (ModelIds::CLIP_SNAP_LIST).getChild (0).setProperty (ModelIds::launch, true, nullptr);
    }

    // Message thread: launches as the editor does; returns the grid point of the moment.
    double launch()
    {
        auto& playhead = chain.project.playhead;
        const auto at = MusicalTime::quantiseUp (grid, playhead.getWindowEnd(), playhead.getTimeSig(), 100);
        if (scene)
            sceneNode.setProperty (ModelIds::launch, true, nullptr);
        else
            for (auto& clip : clips)
                clip.setProperty (ModelIds::launch, true, nullptr);
        return at;
    }

    // Runs the chain two beats past `from`, which show the grid point and the phase, and says
    // what differs from a launch that plays from there: what each track heard since its
    // `heard` was last cleared, and what the model says.
    std::string problemsPlayingFrom (double from)
    {
        chain.runUntilWindowStart (from + 1920.0 + 1.0);
        AudioPropertyWrapperFlusher::flushNow();

        auto& project = chain.project;
        const auto expected = expectedNoteOns (from, project.playhead.getWindowStart());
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
            if (! (bool) clip[ModelIds::launch] || ! (bool) clip[ModelIds::play] || (double) clip[ModelIds::startTicks] != from)
                problems += " clip " + std::to_string (t) + " launch " + clip[ModelIds::launch].toString().toStdString() + " play "
                            + clip[ModelIds::play].toString().toStdString() + " startTicks " + clip[ModelIds::startTicks].toString().toStdString() + ";";
        }
        if (scene
            && (! (bool) sceneNode[ModelIds::launch] || ! (bool) sceneNode[ModelIds::play] || (double) sceneNode[ModelIds::startTicks] != from
                || project.sceneList.getCurrentScene() != project.sceneList.getScene (0)))
            problems += " scene launch " + sceneNode[ModelIds::launch].toString().toStdString() + " play "
                        + sceneNode[ModelIds::play].toString().toStdString() + " startTicks "
                        + sceneNode[ModelIds::startTicks].toString().toStdString() + ";";
        return problems;
    }

    Chain& chain;
    bool scene;
    int grid;
    std::vector<juce::ValueTree> clips;
    juce::ValueTree sceneNode = ModelDefaults::createScene();
};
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
                        Launched launched (chain, scene, grid);

                        // Where the launch falls: the first grid point at or after the window end
                        // of the moment.
                        double launchedAt = -1.0;
                        auto launch = [&] { launchedAt = launched.launch(); };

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

                        const auto problems = launched.problemsPlayingFrom (launchedAt);
                        if (! problems.empty())
                            failures.push_back (what + " (from tick " + std::to_string (launchedAt) + "):" + problems);
                    }

    std::string text;
    for (const auto& f : failures)
        text += f + "\n";
    EXPECT_TRUE (failures.empty()) << failures.size() << " cases fail:\n" << text;
}

namespace LaunchAtStart
{
// A turn of the message thread inside a block. The block runs on a thread of its own, as a
// device's does, and waits where one list takes the transport's requests (just before or just
// after) until the message thread has taken its turn.
struct TurnInBlock
{
    // Runs one block of the chain; `turn` runs on this thread, the message thread, as `list`
    // takes its requests. False if the block never came there.
    static bool run (Chain& chain, const TransportRequests& list, bool afterTheTake, const std::function<void()>& turn)
    {
        at = &list;
        after = afterTheTake;
        stage = Stage::running;
        TransportRequests::aroundTakeHook = hook;

        std::thread audio ([&chain] {
            chain.block();
            // A block that never came to the list has nobody waiting for it.
            auto expected = Stage::running;
            stage.compare_exchange_strong (expected, Stage::passed);
        });
        const bool came = waitFor (Stage::arrived);
        if (came)
            turn();
        stage = Stage::turnTaken;
        audio.join();
        TransportRequests::aroundTakeHook = nullptr;
        return came;
    }

private:
    enum class Stage
    {
        running,
        arrived,
        turnTaken,
        passed
    };

    static void hook (const TransportRequests& requests, bool taken)
    {
        auto expected = Stage::running;
        if (&requests != at || taken != after || ! stage.compare_exchange_strong (expected, Stage::arrived))
            return;
        waitFor (Stage::turnTaken);
    }

    // A bounded wait for the other thread.
    static bool waitFor (Stage awaited)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (stage.load() != awaited)
        {
            if (stage.load() == Stage::passed || std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    static inline const TransportRequests* at = nullptr;
    static inline bool after = false;
    static inline std::atomic<Stage> stage { Stage::running };
};

const char* nameOf (bool afterTheTake)
{
    return afterTheTake ? "just after the list takes the transport's requests" : "just before the list takes the transport's requests";
}

// Every note that a track was sent has ended.
std::string notesStillSounding (Chain& chain)
{
    std::string text;
    for (int t = 0; t < numTracks; ++t)
    {
        std::map<int, bool> sounding;
        for (const auto& block : probeOf (chain.project.trackTree (t))->blocks)
            for (const auto& received : block)
                if (received.message.isNoteOnOrOff())
                    sounding[received.message.getNoteNumber()] = received.message.isNoteOn();
        for (const auto& [key, on] : sounding)
            if (on)
                text += " track " + std::to_string (t) + " note " + std::to_string (key) + ";";
    }
    return text;
}
} // namespace LaunchAtStart

// A launch made on the running transport just before Stop reaches the audio thread either in
// the block that takes the Stop or in a later one, depending on where that block is when the
// message thread acts. Either way it comes, at the next start, where a launch made while
// stopped does: at the start itself.
TEST (TransportStop, ALaunchMadeJustBeforeStopPlaysFromTheNextStartWhicheverBlockItReaches)
{
    using namespace LaunchAtStart;
    const int grids[] = { 0, MusicalTime::beatGrid, MusicalTime::barGrid };
    std::vector<std::string> failures;

    for (const bool scene : { false, true })
        for (const bool afterTheTake : { false, true })
            for (const auto grid : grids)
                for (const int size : { 256, 4096 })
                {
                    const auto what = std::string (scene ? "scene, " : "clips, ") + nameOf (afterTheTake) + ", grid " + std::to_string (grid) + ", "
                                      + std::to_string (size) + " samples";

                    Chain chain (48000.0, size, true);
                    Launched launched (chain, scene, grid);
                    chain.setPlay (true);
                    chain.block();
                    chain.runUntilWindowStart (1000.0);

                    // The first list of the chain that the launch goes to.
                    auto& project = chain.project;
                    const TransportRequests& list = scene ? static_cast<TransportRequests&> (project.sceneList) : project.track (0).getClipList();
                    double launchedAt = -1.0;
                    const bool came = TurnInBlock::run (chain, list, afterTheTake, [&] {
                        launchedAt = launched.launch();
                        chain.setPlay (false);
                    });
                    ASSERT_TRUE (came) << what;
                    ASSERT_GE (launchedAt, 1000.0) << what << ": launched on the running transport";

                    chain.block();
                    chain.block();
                    for (auto& heard : chain.heard)
                        heard.clear();
                    chain.setPlay (true);
                    chain.block();

                    if (const auto problems = launched.problemsPlayingFrom (0.0); ! problems.empty())
                        failures.push_back (what + " (launched for tick " + std::to_string (launchedAt) + "):" + problems);
                }

    std::string text;
    for (const auto& f : failures)
        text += f + "\n";
    EXPECT_TRUE (failures.empty()) << failures.size() << " cases fail:\n" << text;
}

// Stop pressed while a block runs, in a block that strikes a note: a list that takes the Stop
// in that block renders nothing after it, and one that takes it in the next block ends there
// what it played. No note is left sounding.
TEST (TransportStop, AListThatTakesTheStopInABlockPlaysNothingAfterIt)
{
    using namespace LaunchAtStart;
    std::vector<std::string> failures;

    for (const bool afterTheTake : { false, true })
        for (const int size : { 256, 4096 })
        {
            const auto what = std::string (nameOf (afterTheTake)) + ", " + std::to_string (size) + " samples";

            Chain chain (48000.0, size, true);
            Launched launched (chain, false, 0);
            launched.launch();
            chain.block();
            chain.setPlay (true);
            chain.block();
            chain.runUntilWindowStart (1000.0);

            // Up to a block whose window holds a beat, well inside it.
            auto holdsABeat = [&] {
                const auto s = chain.project.playhead.getWindowStart();
                const auto e = chain.project.playhead.getWindowEnd();
                const auto beat = std::ceil ((s + 1.0) / 960.0) * 960.0;
                return beat < e - 1.0;
            };
            while (! holdsABeat())
                chain.block();

            const bool came = TurnInBlock::run (chain, chain.project.track (0).getClipList(), afterTheTake, [&] { chain.setPlay (false); });
            ASSERT_TRUE (came) << what;
            chain.block();
            chain.block();

            if (const auto sounding = notesStillSounding (chain); ! sounding.empty())
                failures.push_back (what + ": still sounding" + sounding);
        }

    std::string text;
    for (const auto& f : failures)
        text += f + "\n";
    EXPECT_TRUE (failures.empty()) << failures.size() << " cases fail:\n" << text;
}
