// SPDX-License-Identifier: GPL-3.0-or-later
// Scenes with clips: follow actions, the clips that a launch starts and stops, exclusive
// entries, clips launched by hand, the keyboard layout, undo, and the list without blocks.
#include "SceneListRig.h"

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
