// SPDX-License-Identifier: GPL-3.0-or-later
// Scenes on a project of probe tracks: the scene list and the playhead run block by block in
// the root processor's order; 500 samples at 120 bpm and 48 kHz are 20 ticks.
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

TEST (SceneList, ScenesLaunchOnTheirGridPointAndApplyTheirArms)
{
    struct Case
    {
        int quantization;
        double dueTick;
    };
    // Window end 5000: no quantisation starts at the next block, a bar (3840 ticks) at 7680.
    for (const auto c : { Case { 0, 5000.0 }, Case { 4, 7680.0 } })
    {
        Scenes f;
        f.trackSnap (0, 0).setProperty (ModelIds::arm, true, nullptr);
        f.trackSnap (1, 1).setProperty (ModelIds::arm, true, nullptr);
        f.startTransport();
        f.launchAndDispatch (0);
        ASSERT_EQ (f.currentIndex(), 0);
        EXPECT_EQ (f.arms(), (std::vector<bool> { true, false, false }));

        f.runUntilWindowEnd (5000.0);
        f.launch (1, true, c.quantization);
        while (f.project.playhead.getWindowStart() < c.dueTick)
        {
            f.block();
            if (f.project.playhead.getWindowStart() < c.dueTick)
                ASSERT_EQ (f.currentIndex(), 0) << "before " << c.dueTick;
        }
        // The block whose window starts at the grid point takes scene 1 on.
        EXPECT_EQ (f.currentIndex(), 0);
        f.block();
        EXPECT_EQ (f.currentIndex(), 1) << c.quantization;
        EXPECT_EQ (f.project.sceneList.getScene (1)->getStartTicks(), c.dueTick);
        EXPECT_TRUE (f.project.sceneList.getScene (1)->isPlaying());
        EXPECT_FALSE (f.project.sceneList.getScene (0)->isPlaying());
        EXPECT_FALSE (f.project.sceneList.getScene (0)->isLaunched());
        EXPECT_EQ (f.arms(), (std::vector<bool> { false, true, false }));
    }
}

TEST (SceneList, StopTakesEffectOnItsGridPointAndOnlyForTheCurrentScene)
{
    Scenes f;
    f.startTransport();
    f.launchAndDispatch (2);
    ASSERT_EQ (f.currentIndex(), 2);
    f.runUntilWindowEnd (100.0);
    f.launch (2, false, 4);
    f.runUntilWindowEnd (3860.0);
    EXPECT_EQ (f.currentIndex(), 2);
    f.block();
    EXPECT_EQ (f.currentIndex(), -1);
    EXPECT_FALSE (f.project.sceneList.getScene (2)->isPlaying());
    EXPECT_FALSE (f.project.sceneList.getScene (2)->isLaunched());
}

TEST (SceneList, OnlyTheLastPendingLaunchStaysAndUnlaunchingCancels)
{
    Scenes f;
    f.startTransport();
    f.launch (0);
    f.block();
    f.runUntilWindowEnd (5000.0);
    f.launch (1, true, 4);
    f.launch (2, true, 4);
    f.block();
    EXPECT_EQ (f.project.sceneList.getNumQueuedEvents(), 1);
    EXPECT_FALSE (f.project.sceneList.getScene (1)->isLaunched());
    f.launch (2, false, 4);
    f.block();
    EXPECT_FALSE (f.project.sceneList.getScene (2)->isLaunched());
    f.runUntilWindowEnd (8000.0);
    EXPECT_EQ (f.currentIndex(), 0);
    EXPECT_TRUE (f.project.sceneList.getScene (0)->isPlaying());
}

TEST (SceneList, AnEventAlreadyBehindTheBlockIsDueAtTheBlockStart)
{
    Scenes f;
    f.setPlay (true);
    f.block();
    f.runUntilWindowEnd (100.0);
    f.launch (1); // due at 100
    // Two blocks pass without the scene list (as when a block is skipped).
    juce::AudioBuffer<float> audio (2, samplesPer20Ticks);
    juce::MidiBuffer midi;
    f.project.playhead.processBlock (audio, midi);
    f.project.playhead.processBlock (audio, midi);
    ASSERT_EQ (f.project.playhead.getWindowStart(), 120.0);
    f.block();
    EXPECT_EQ (f.currentIndex(), 1);
    EXPECT_EQ (f.project.sceneList.getScene (1)->getStartTicks(), 120.0);
}

TEST (SceneList, WithTheTransportStoppedALaunchAppliesAtOnceAndPlaysFromTheStart)
{
    Scenes f;
    f.trackSnap (2, 0).setProperty (ModelIds::arm, true, nullptr);
    f.launch (0, true, 4);
    f.block();
    EXPECT_EQ (f.currentIndex(), 0);
    EXPECT_EQ (f.arms(), (std::vector<bool> { false, false, true }));
    EXPECT_FALSE (f.project.sceneList.getScene (0)->isPlaying());

    f.project.track (2).setArm (false);
    f.setPlay (true);
    f.block();
    EXPECT_TRUE (f.project.sceneList.getScene (0)->isPlaying());
    EXPECT_EQ (f.arms(), (std::vector<bool> { false, false, true }));

    f.setPlay (false);
    f.block();
    EXPECT_EQ (f.currentIndex(), 0);
    EXPECT_FALSE (f.project.sceneList.getScene (0)->isPlaying());
}

TEST (SceneList, FollowTargetsFollowTheirScenesWhenScenesComeAndGo)
{
    struct Case
    {
        const char* name;
        std::vector<int> targets; // of three scenes
        bool insert;
        int index;
        std::vector<int> expected; // of the scenes that remain, the new one excluded
    };
    const std::vector<Case> cases {
        { "remove second", { 2, 1, 0 }, false, 1, { 1, 0 } },
        { "remove first", { 0, 0, 2 }, false, 0, { -1, 1 } },
        { "insert at 0", { 0, 1, 2 }, true, 0, { 1, 2, 3 } },
        { "insert at 2", { 0, 1, 2 }, true, 2, { 0, 1, 3 } },
    };
    for (const auto& c : cases)
    {
        Scenes f;
        for (int i = 0; i < 3; ++i)
            f.sceneTree (i).setProperty (ModelIds::followTarget, c.targets[(size_t) i], nullptr);
        if (c.insert)
            f.sceneListTree().addChild (ModelDefaults::createScene(), c.index, nullptr);
        else
            f.sceneListTree().removeChild (c.index, nullptr);

        std::vector<int> actual;
        for (int i = 0; i < f.sceneListTree().getNumChildren(); ++i)
            if (! (c.insert && i == c.index))
                actual.push_back ((int) f.sceneTree (i)[ModelIds::followTarget]);
        EXPECT_EQ (actual, c.expected) << c.name;
        ASSERT_EQ (f.project.sceneList.getNumScenes(), f.sceneListTree().getNumChildren()) << c.name;
        for (int i = 0; i < f.project.sceneList.getNumScenes(); ++i)
            EXPECT_EQ (f.project.sceneList.getScene (i)->getTree(), f.sceneTree (i)) << c.name;
    }
}

TEST (SceneList, SnapshotEntriesShiftWithTheirScenes)
{
    struct Case
    {
        const char* name;
        bool insert;
        int index;
        std::vector<int> expectedArmedTrack; // per entry 0-3, -1: none
    };
    // Entry i arms track i (of four) before the change.
    const std::vector<Case> cases {
        { "insert at 1", true, 1, { 0, 3, 1, 2 } }, // entry 1: the new scene's capture (track 3 armed now)
        { "remove 0", false, 0, { 1, 2, 2, 3 } },   // entry 2 keeps its value; entry 3 belongs to no scene
    };
    for (const auto& c : cases)
    {
        Scenes f (4, 3);
        for (int e = 0; e < 4; ++e)
            f.trackSnap (e, e).setProperty (ModelIds::arm, true, nullptr);
        for (int t = 0; t < 4; ++t)
            f.project.trackTree (t).setProperty (ModelIds::arm, t == 3, nullptr);

        if (c.insert)
            f.sceneListTree().addChild (ModelDefaults::createScene(), c.index, &f.project.undoManager);
        else
            f.sceneListTree().removeChild (c.index, &f.project.undoManager);

        for (int e = 0; e < 4; ++e)
        {
            int armed = -1;
            for (int t = 0; t < 4; ++t)
                if ((bool) f.trackSnap (t, e)[ModelIds::arm])
                {
                    EXPECT_EQ (armed, -1) << c.name << ": two tracks armed in entry " << e;
                    armed = t;
                }
            EXPECT_EQ (armed, c.expectedArmedTrack[(size_t) e]) << c.name << " entry " << e;
        }
        if (c.insert)
            EXPECT_FALSE ((bool) f.sceneTree (c.index)[ModelIds::snap]);

        // Undo and redo replay the recorded shifts; the entries the scene player reads must
        // still say what the tree says.
        const auto engineMatchesTree = [&] (const char* step) {
            for (int t = 0; t < 4; ++t)
                for (int e = 0; e < 4; ++e)
                    if (auto* snap = f.project.track (t).getTrackSnapList()[e])
                        EXPECT_EQ (snap->isArmed(), (bool) f.trackSnap (t, e)[ModelIds::arm])
                            << c.name << ", " << step << ": track " << t << " entry " << e;
        };
        engineMatchesTree ("done");
        ASSERT_TRUE (f.project.undoManager.undo());
        for (int e = 0; e < 4; ++e)
            EXPECT_TRUE ((bool) f.trackSnap (e, e)[ModelIds::arm]) << c.name << ", undone: entry " << e;
        engineMatchesTree ("undone");
        ASSERT_TRUE (f.project.undoManager.redo());
        engineMatchesTree ("redone");
    }
}

TEST (SceneList, ArmingATrackInAScenesSnapshotDisarmsTheOthersAndAppliesToTheLaunchedScene)
{
    Scenes f (4, 3);
    f.trackSnap (1, 0).setProperty (ModelIds::arm, true, nullptr);
    f.trackSnap (3, 0).setProperty (ModelIds::arm, true, nullptr);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ ((bool) f.trackSnap (t, 0)[ModelIds::arm], t == 3) << t;

    // Editing scene 1 while scene 2 is launched changes no track.
    f.sceneTree (2).setProperty (ModelIds::launch, true, nullptr);
    f.project.trackTree (0).setProperty (ModelIds::arm, false, nullptr);
    f.trackSnap (0, 1).setProperty (ModelIds::arm, true, nullptr);
    EXPECT_FALSE ((bool) f.project.trackTree (0)[ModelIds::arm]);
    f.trackSnap (0, 2).setProperty (ModelIds::arm, true, nullptr);
    EXPECT_TRUE ((bool) f.project.trackTree (0)[ModelIds::arm]);
}

TEST (SceneList, SeveralRemovalsInOneBlockAllReachTheAudioSideAndTheObjectsAreDeletedLater)
{
    Scenes f (5, 5);
    for (int e = 0; e < 5; ++e)
        f.trackSnap (e, e).setProperty (ModelIds::arm, true, nullptr);
    f.startTransport();
    f.launchAndDispatch (1);
    ASSERT_EQ (f.currentIndex(), 1);

    // The current scene and another one leave before the next block.
    f.sceneListTree().removeChild (1, nullptr);
    f.sceneListTree().removeChild (0, nullptr);
    ASSERT_EQ (f.project.sceneList.getNumScenes(), 3);
    f.project.sceneList.collectRemovedScenes();
    EXPECT_EQ (f.project.sceneList.getNumRemovedScenesPending(), 2) << "deleted while the audio side may hold them";

    f.block();
    EXPECT_EQ (f.project.sceneList.getCurrentScene(), nullptr);

    // Entries shifted to 2, 3, 4 (the last kept): scene 1 arms track 3 only if the audio side
    // took both removals and finds the scene at index 1.
    f.launchAndDispatch (1);
    EXPECT_EQ (f.currentIndex(), 1);
    EXPECT_EQ (f.arms(), (std::vector<bool> { false, false, false, true, false }));

    // The message thread's timer deletes them once the audio side has let go.
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return f.project.sceneList.getNumRemovedScenesPending() == 0; }));
}

TEST (SceneList, AtMostElevenScenesFromAFileOrAddedLater)
{
    auto root = Scenes::makeTracks (2);
    auto sceneList = root.getChildWithName (ModelIds::SCENE_LIST);
    for (int i = 0; i < 12; ++i)
    {
        auto scene = ModelDefaults::createScene();
        scene.setProperty (ModelIds::snap, true, nullptr);
        scene.setProperty (ModelIds::followTarget, 11, nullptr);
        sceneList.appendChild (scene, nullptr);
    }
    sceneList.getChild (11).setProperty (ModelIds::launch, true, nullptr);

    Project project (root);
    project.playhead.prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (project.sceneList.getNumScenes(), 11);
    EXPECT_EQ (project.sceneList.getScene (11), nullptr);
    EXPECT_EQ (project.sceneList.getScene (-1), nullptr);
    EXPECT_EQ (project.sceneList.getCurrentScene(), nullptr);
    // The twelfth node was never captured.
    EXPECT_TRUE ((bool) sceneList.getChild (11)[ModelIds::snap]);

    sceneList.appendChild (ModelDefaults::createScene(), nullptr);
    EXPECT_EQ (project.sceneList.getNumScenes(), 11);
    EXPECT_EQ (project.track (0).getTrackSnapList()[11], nullptr);
    EXPECT_EQ (project.track (0).getTrackSnapList()[-1], nullptr);
    EXPECT_FALSE (project.track (0).getTrackSnapList().isArmedIn (11));

    // Removing a scene that has no engine object changes nothing.
    sceneList.removeChild (12, nullptr);
    sceneList.removeChild (11, nullptr);
    EXPECT_EQ (project.sceneList.getNumScenes(), 11);
}

namespace
{
// Appends a clip of the given loop length to a track; returns its node.
juce::ValueTree addClip (Scenes& f, int track, double loopLength)
{
    auto timeSig = f.project.root.getChildWithName (ModelIds::PLAYHEAD).getChildWithName (ModelIds::TIME_SIG);
    auto clip = ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop ({}, loopLength, 0.0), timeSig, 0);
    f.project.trackTree (track).getChildWithName (ModelIds::CLIP_LIST).appendChild (clip, nullptr);
    return clip;
}

juce::ValueTree clipSnap (const juce::ValueTree& clip, int entry)
{
    return clip.getChildWithName (ModelIds::CLIP_SNAP_LIST).getChild (entry);
}
} // namespace

TEST (SceneList, FollowActionHandsOverAfterTheSetRepeatsOfTheLongestSnappedClip)
{
    struct Case
    {
        int repeat;
        int target;
        double followTicks; // 0: none
        int currentAfter;
    };
    // Clips of 3840 and 7680 ticks in scene 0, started at 1000.
    const std::vector<Case> cases {
        { 2, 1, 16360.0, 1 },
        { 1, 0, 8680.0, 0 },   // its own index: the scene restarts
        { 0, 1, 0.0, 0 },      // no follow action
        { 2, -1, 16360.0, 0 }, // negative target: plays on
        { 2, 7, 16360.0, 0 },  // names no scene: plays on
    };
    for (const auto& c : cases)
    {
        Scenes f (2, 3);
        auto a = addClip (f, 0, 3840.0);
        auto b = addClip (f, 1, 7680.0);
        ASSERT_NE (f.project.track (0).getClipList().getClip (0), nullptr);

        clipSnap (a, 0).setProperty (ModelIds::launch, true, nullptr);
        clipSnap (b, 0).setProperty (ModelIds::launch, true, nullptr);
        f.sceneTree (0).setProperty (ModelIds::followRepeat, c.repeat, nullptr);
        f.sceneTree (0).setProperty (ModelIds::followTarget, c.target, nullptr);

        f.startTransport();
        f.runUntilWindowEnd (1000.0);
        f.launch (0);
        f.block();
        f.block();
        ASSERT_EQ (f.currentIndex(), 0);
        auto* scene = f.project.sceneList.getScene (0);
        EXPECT_EQ (scene->getStartTicks(), 1000.0);
        EXPECT_EQ (scene->getFollowTicks(), c.followTicks) << c.repeat << " " << c.target;

        const double until = c.followTicks > 0 ? c.followTicks : 20000.0;
        while (f.project.playhead.getWindowStart() < until)
            f.block();
        EXPECT_EQ (f.currentIndex(), 0);
        f.block(); // renders [until, until + 20)
        EXPECT_EQ (f.currentIndex(), c.currentAfter) << c.repeat << " " << c.target;
        if (c.followTicks > 0 && c.currentAfter >= 0 && juce::isPositiveAndBelow (c.target, 3))
            EXPECT_EQ (f.project.sceneList.getScene (c.currentAfter)->getStartTicks(), c.followTicks);
    }
}

TEST (SceneList, SceneLaunchesStartAndStopTheirClipsOnTheGridTick)
{
    Scenes f (2, 2);
    f.project.prepare();
    auto a = addClip (f, 0, 3840.0);
    auto c = addClip (f, 0, 3840.0);
    auto b = addClip (f, 1, 1920.0);
    clipSnap (a, 0).setProperty (ModelIds::launch, true, nullptr);
    clipSnap (c, 1).setProperty (ModelIds::launch, true, nullptr);
    clipSnap (b, 1).setProperty (ModelIds::launch, true, nullptr);

    // The whole chain, in the root processor's order.
    auto chain = [&] {
        juce::AudioBuffer<float> audio (2, samplesPer20Ticks);
        audio.clear();
        juce::MidiBuffer midi;
        f.project.sceneList.processBlock (audio, midi);
        f.project.trackList.processBlock (audio, midi);
        f.project.playhead.processBlock (audio, midi);
    };
    auto playing = [&] (const juce::ValueTree& clip) {
        AudioPropertyWrapperFlusher::flushNow();
        return (bool) clip[ModelIds::play];
    };

    f.setPlay (true);
    chain();
    f.launch (0);
    chain();
    chain();
    chain();
    EXPECT_TRUE (playing (a));
    EXPECT_FALSE (playing (b));
    EXPECT_FALSE (playing (c));

    while (f.project.playhead.getWindowEnd() < 5000.0)
        chain();
    f.launch (1, true, 4);
    while (f.project.playhead.getWindowStart() < 7680.0)
        chain();
    EXPECT_TRUE (playing (a)) << "before the grid point";
    chain(); // renders [7680, 7700): scene 1's events are queued and dispatched in this block
    EXPECT_FALSE (playing (a));
    EXPECT_TRUE (playing (b));
    EXPECT_TRUE (playing (c));
    EXPECT_EQ ((double) b[ModelIds::startTicks], 7680.0);
    EXPECT_EQ ((double) c[ModelIds::startTicks], 7680.0);

    // Adding a clip to the launched scene starts it at the next block start; on the exclusive
    // track it takes the place of the scene's other clip there.
    clipSnap (a, 1).setProperty (ModelIds::launch, true, nullptr);
    EXPECT_FALSE ((bool) clipSnap (c, 1)[ModelIds::launch]);
    chain();
    chain();
    EXPECT_TRUE (playing (a));
    EXPECT_FALSE (playing (c));
}

TEST (SceneList, ClipEntriesAreExclusiveOnlyOnExclusiveTracksAndANewSceneCapturesTheLaunchedClips)
{
    for (const int mode : { 0, 1 })
    {
        Scenes f (2, 4);
        f.project.trackTree (0).setProperty (ModelIds::mode, mode, nullptr);
        auto a = addClip (f, 0, 3840.0);
        auto b = addClip (f, 0, 3840.0);
        auto other = addClip (f, 1, 3840.0);
        clipSnap (a, 3).setProperty (ModelIds::launch, true, nullptr);
        clipSnap (other, 3).setProperty (ModelIds::launch, true, nullptr);
        clipSnap (b, 3).setProperty (ModelIds::launch, true, nullptr);
        EXPECT_EQ ((bool) clipSnap (a, 3)[ModelIds::launch], mode == 1) << mode;
        EXPECT_TRUE ((bool) clipSnap (b, 3)[ModelIds::launch]) << mode;
        EXPECT_TRUE ((bool) clipSnap (other, 3)[ModelIds::launch]) << mode;
    }

    Scenes f (2, 0);
    auto a = addClip (f, 0, 3840.0);
    auto b = addClip (f, 1, 3840.0);
    auto idle = addClip (f, 1, 3840.0);
    a.setProperty (ModelIds::launch, true, nullptr);
    b.setProperty (ModelIds::launch, true, nullptr);
    f.project.trackTree (1).setProperty (ModelIds::arm, true, nullptr);
    f.project.trackTree (0).setProperty (ModelIds::arm, false, nullptr);
    f.sceneListTree().appendChild (ModelDefaults::createScene(), nullptr);
    // Clip entries are written through their mirrors: the tree follows at the next flush.
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_TRUE ((bool) clipSnap (a, 0)[ModelIds::launch]);
    EXPECT_TRUE ((bool) clipSnap (b, 0)[ModelIds::launch]);
    EXPECT_FALSE ((bool) clipSnap (idle, 0)[ModelIds::launch]);
    EXPECT_FALSE ((bool) f.trackSnap (0, 0)[ModelIds::arm]);
    EXPECT_TRUE ((bool) f.trackSnap (1, 0)[ModelIds::arm]);
    EXPECT_FALSE ((bool) f.sceneTree (0)[ModelIds::snap]);
}

TEST (SceneList, SettingPlayFalseFromOutsideCancelsThePendingFollowAction)
{
    Scenes f (1, 2);
    auto a = addClip (f, 0, 3840.0);
    clipSnap (a, 0).setProperty (ModelIds::launch, true, nullptr);
    f.sceneTree (0).setProperty (ModelIds::followRepeat, 1, nullptr);
    f.sceneTree (0).setProperty (ModelIds::followTarget, 1, nullptr);
    f.startTransport();
    f.launchAndDispatch (0);
    ASSERT_EQ (f.currentIndex(), 0);
    ASSERT_EQ (f.project.sceneList.getNumQueuedEvents(), 1);

    AudioPropertyWrapperFlusher::flushNow();
    f.sceneTree (0).setProperty (ModelIds::play, false, nullptr);
    f.block();
    EXPECT_EQ (f.project.sceneList.getNumQueuedEvents(), 0);
    while (f.project.playhead.getWindowStart() < 5000.0)
        f.block();
    EXPECT_EQ (f.currentIndex(), 0);
}

// A clip launched or stopped by hand marks every launched scene as no longer launched, without
// a scene stop: the current scene stays current, and one whose follow action is pending stays
// marked as playing.
TEST (SceneList, AClipLaunchedOrStoppedByHandUnmarksLaunchedScenesWithoutStoppingThem)
{
    struct Case
    {
        bool launchClip; // else: stop it
        int followRepeat;
        bool playAfter;
    };
    const std::vector<Case> cases {
        { true, 0, false },
        { true, 4, true }, // a pending follow keeps its scene playing
        { false, 0, false },
        { false, 4, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.launchClip ? "launch" : "stop") + ", followRepeat " + std::to_string (c.followRepeat));
        Scenes f (1, 2);
        auto a = addClip (f, 0, 3840.0);
        auto other = addClip (f, 0, 3840.0);
        clipSnap (a, 0).setProperty (ModelIds::launch, true, nullptr);
        f.sceneTree (0).setProperty (ModelIds::followRepeat, c.followRepeat, nullptr);
        f.sceneTree (0).setProperty (ModelIds::followTarget, 1, nullptr);
        if (! c.launchClip)
            a.setProperty (ModelIds::launch, true, nullptr);
        f.startTransport();
        f.launchAndDispatch (0);
        ASSERT_EQ (f.currentIndex(), 0);
        const int queuedBefore = f.project.sceneList.getNumQueuedEvents();
        ASSERT_EQ (queuedBefore, c.followRepeat > 0 ? 1 : 0);
        AudioPropertyWrapperFlusher::flushNow();
        ASSERT_TRUE ((bool) f.sceneTree (0)[ModelIds::launch]);
        ASSERT_TRUE ((bool) f.sceneTree (0)[ModelIds::play]);
        f.sceneTree (0).setProperty (ModelIds::launchFromRemote, true, nullptr);

        if (c.launchClip)
            other.setProperty (ModelIds::launch, true, nullptr);
        else
            a.setProperty (ModelIds::launch, false, nullptr);

        AudioPropertyWrapperFlusher::flushNow();
        EXPECT_FALSE ((bool) f.sceneTree (0)[ModelIds::launch]);
        EXPECT_FALSE ((bool) f.sceneTree (0)[ModelIds::launchFromRemote]);
        EXPECT_EQ ((bool) f.sceneTree (0)[ModelIds::play], c.playAfter);
        EXPECT_FALSE ((bool) f.sceneTree (1)[ModelIds::launch]);

        // No scene stop was queued: the scene stays current, its follow action pending.
        f.block();
        f.block();
        EXPECT_EQ (f.currentIndex(), 0);
        EXPECT_EQ (f.project.sceneList.getNumQueuedEvents(), queuedBefore);
    }
}

// A scene arms and disarms through the tracks' mirrors, which call no track back.
TEST (SceneList, TheKeyboardLayoutFollowsTheTrackThatASceneArms)
{
    Scenes f (2, 3);
    auto keyboard = f.project.root.getChildWithName (ModelIds::KEYBOARD);
    const auto keyboardMode = [&] {
        AudioPropertyWrapperFlusher::flushNow();
        return (int) keyboard[ModelIds::mode];
    };
    const auto drumBlockShown = [&] { return (int) keyboard.getChildWithName (ModelIds::NOTE_LIST).getChild (12)[ModelIds::noteNumber] == 36; };

    f.project.trackTree (1).setProperty (ModelIds::pluginName, "Speedrum Lite", nullptr);
    f.trackSnap (1, 0).setProperty (ModelIds::arm, true, nullptr); // scene 0 arms the drum track
    f.trackSnap (0, 1).setProperty (ModelIds::arm, true, nullptr); // scene 1 the other track
    f.trackSnap (1, 2).setProperty (ModelIds::arm, false, nullptr); // scene 2 none (it captured the armed track)
    AudioPropertyWrapperFlusher::flushNow(); // loading the drum plugin disarmed the other track
    f.project.trackTree (0).setProperty (ModelIds::arm, true, nullptr);
    ASSERT_EQ (keyboardMode(), 0);
    f.startTransport();

    struct Step
    {
        int scene;
        int mode;
    };
    for (const auto step : { Step { 0, 1 }, Step { 1, 0 }, Step { 0, 1 }, Step { 2, 0 } })
    {
        f.launchAndDispatch (step.scene);
        ASSERT_EQ (f.currentIndex(), step.scene);
        EXPECT_EQ (keyboardMode(), step.mode) << "scene " << step.scene;
        EXPECT_EQ (drumBlockShown(), step.mode == 1) << "scene " << step.scene;
    }
}

namespace
{
// Every CLIP_SNAP entry of every clip, as the tree holds it after the mirrors' flush; the
// entries the scene player reads must say the same.
std::vector<std::vector<bool>> clipEntries (Scenes& f, const std::vector<juce::ValueTree>& clips)
{
    AudioPropertyWrapperFlusher::flushNow();
    std::vector<std::vector<bool>> result;
    for (const auto& clip : clips)
    {
        Clip* engineClip = nullptr;
        for (int t = 0; t < f.project.trackList.getNumTracks(); ++t)
            for (int c = 0; c < f.project.track (t).getClipList().getNumClips(); ++c)
                if (auto* candidate = f.project.track (t).getClipList().getClip (c); candidate->getTree() == clip)
                    engineClip = candidate;
        EXPECT_NE (engineClip, nullptr);

        std::vector<bool> entries;
        for (int e = 0; e < 11; ++e)
        {
            entries.push_back ((bool) clipSnap (clip, e)[ModelIds::launch]);
            if (engineClip != nullptr)
                EXPECT_EQ (engineClip->getSnaps().isLaunchedIn (e), entries.back()) << "entry " << e;
        }
        result.push_back (entries);
    }
    return result;
}
} // namespace

TEST (SceneList, UndoAndRedoOfSceneInsertionAndDeletionRestoreEveryClipEntry)
{
    struct Case
    {
        const char* name;
        bool insert;
        int index;
    };
    for (const auto c : { Case { "remove 1", false, 1 }, Case { "remove 0", false, 0 }, Case { "insert at 1", true, 1 }, Case { "insert at 0", true, 0 } })
    {
        SCOPED_TRACE (c.name);
        Scenes f (2, 3);
        f.project.trackTree (1).setProperty (ModelIds::mode, 1, nullptr); // clips play independently there
        std::vector<juce::ValueTree> clips { addClip (f, 0, 3840.0), addClip (f, 0, 3840.0), addClip (f, 1, 3840.0), addClip (f, 1, 3840.0) };
        // Each scene holds other clips: entries 0-2 of the four clips.
        const bool held[4][3] = { { true, false, true }, { false, true, false }, { false, true, true }, { true, true, false } };
        for (size_t k = 0; k < clips.size(); ++k)
            for (int e = 0; e < 3; ++e)
                clipSnap (clips[k], e).setProperty (ModelIds::launch, held[k][e], nullptr);
        // What a new scene captures.
        clips[1].setProperty (ModelIds::launch, true, nullptr);
        clips[2].setProperty (ModelIds::launch, true, nullptr);

        const auto before = clipEntries (f, clips);
        f.project.undoManager.beginNewTransaction();
        if (c.insert)
            f.sceneListTree().addChild (ModelDefaults::createScene(), c.index, &f.project.undoManager);
        else
            f.sceneListTree().removeChild (c.index, &f.project.undoManager);
        const auto after = clipEntries (f, clips);
        ASSERT_NE (after, before);

        for (int round = 0; round < 2; ++round)
        {
            ASSERT_TRUE (f.project.undoManager.undo());
            EXPECT_EQ (f.sceneListTree().getNumChildren(), 3);
            EXPECT_EQ (clipEntries (f, clips), before) << "undone, round " << round;
            ASSERT_TRUE (f.project.undoManager.redo());
            EXPECT_EQ (clipEntries (f, clips), after) << "redone, round " << round;
        }
    }
}

// With no audio device no block runs: what the scenes ask for must still arrive once blocks
// come, and removed scenes must not pile up meanwhile.
TEST (SceneList, WithoutBlocksNoCommandIsLostAndRemovedScenesAreFreed)
{
    Scenes f (2, 3);
    f.trackSnap (1, 1).setProperty (ModelIds::arm, true, nullptr);

    // Far more commands than any hand-over has room for, the last one a launch of scene 1.
    for (int i = 0; i < 1500; ++i)
    {
        f.launch (0, true, 4);
        f.launch (0, false, 4);
    }
    f.launch (1, true, 4);

    // Scenes come and go; each removed one waits for the audio side to let go of it.
    for (int i = 0; i < 50; ++i)
    {
        f.sceneListTree().appendChild (ModelDefaults::createScene(), nullptr);
        f.sceneListTree().removeChild (3, nullptr);
    }
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return f.project.sceneList.getNumRemovedScenesPending() == 0; }));
    EXPECT_EQ (f.project.sceneList.getNumScenes(), 3);

    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_TRUE ((bool) f.sceneTree (1)[ModelIds::launch]);
    f.block();
    EXPECT_EQ (f.currentIndex(), 1);
    EXPECT_EQ (f.arms(), (std::vector<bool> { false, true }));
}
