// SPDX-License-Identifier: GPL-3.0-or-later
// Scenes launched and stopped on their grid, follow targets and snapshot entries as scenes come
// and go, removals in one block, and the cap of eleven scenes.
#include "SceneListRig.h"

#include "model/UnsavedChanges.h"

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

// Scenes deleted and added as the editor's cell and the controller do it, each its own undo
// step on a project just opened: every undo gives back exactly the follow targets and the
// snapshot entries that the step before left, every redo those of its own step, and whether
// the project reads as changed follows the history.
TEST (SceneList, UndoAndRedoOfASceneGiveBackItsFollowTargetsAndEntries)
{
    struct Step
    {
        bool add;
        int index;
    };
    struct Case
    {
        const char* name;
        std::vector<int> targets; // of four scenes, as stored (the snaps page shows them from 1)
        std::vector<Step> steps;
        std::vector<int> expected; // after every step
    };
    const std::vector<Case> cases {
        { "delete the first", { 0, 0, 3, 1 }, { { false, 0 } }, { -1, 2, 0 } },
        { "delete a middle one", { 2, 3, 0, 2 }, { { false, 2 } }, { 1, 2, 1 } },
        { "delete the last", { 3, 3, 0, 2 }, { { false, 3 } }, { 2, 2, 0 } },
        // The new scene at 1 follows scene 0 (its default); the delete removes the old scene 2.
        { "add, then delete", { 2, 3, 0, 2 }, { { true, 1 }, { false, 3 } }, { 2, 0, 3, 2 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        constexpr int numTracks = 4;
        Scenes f (numTracks, 4);
        auto& history = f.project.undoManager;
        for (int i = 0; i < 4; ++i)
            f.sceneTree (i).setProperty (ModelIds::followTarget, c.targets[(size_t) i], nullptr);
        // Entry e arms track e % 4; track 2 is armed now, which an added scene captures.
        for (int e = 0; e < ModelDefaults::numSnapshots; ++e)
            f.trackSnap (e % numTracks, e).setProperty (ModelIds::arm, true, nullptr);
        for (int t = 0; t < numTracks; ++t)
            f.project.trackTree (t).setProperty (ModelIds::arm, t == 2, nullptr);

        // Opened: the history starts empty and the project is what its file holds.
        history.clearUndoHistory();
        UnsavedChanges unsaved (history);
        unsaved.watch (f.project.root);
        unsaved.markSaved();

        struct State
        {
            std::vector<int> targets;
            std::vector<std::vector<bool>> arms; // per track, per entry
        };
        const auto stateNow = [&]
        {
            State s;
            for (int i = 0; i < f.sceneListTree().getNumChildren(); ++i)
                s.targets.push_back ((int) f.sceneTree (i)[ModelIds::followTarget]);
            for (int t = 0; t < numTracks; ++t)
            {
                s.arms.emplace_back();
                for (int e = 0; e < ModelDefaults::numSnapshots; ++e)
                    s.arms.back().push_back ((bool) f.trackSnap (t, e)[ModelIds::arm]);
            }
            return s;
        };
        // What the engine plays from says what the tree says.
        const auto engineMatchesTree = [&] (const std::string& when)
        {
            ASSERT_EQ (f.project.sceneList.getNumScenes(), f.sceneListTree().getNumChildren()) << when;
            for (int i = 0; i < f.project.sceneList.getNumScenes(); ++i)
            {
                EXPECT_EQ (f.project.sceneList.getScene (i)->getTree(), f.sceneTree (i)) << when;
                EXPECT_EQ (f.project.sceneList.getScene (i)->getFollowTarget(), (int) f.sceneTree (i)[ModelIds::followTarget]) << when << ", scene " << i;
            }
            for (int t = 0; t < numTracks; ++t)
                for (int e = 0; e < ModelDefaults::numSnapshots; ++e)
                    EXPECT_EQ (f.project.track (t).getTrackSnapList()[e]->isArmed(), (bool) f.trackSnap (t, e)[ModelIds::arm])
                        << when << ", track " << t << " entry " << e;
        };

        std::vector<State> states { stateNow() };
        for (const auto& step : c.steps)
        {
            history.beginNewTransaction();
            if (step.add)
            {
                f.sceneListTree().addChild (ModelDefaults::createScene(), step.index, &history);
            }
            else
            {
                auto scene = f.sceneTree (step.index);
                for (const auto* flag : { &ModelIds::play, &ModelIds::launch, &ModelIds::launchFromRemote })
                    scene.setProperty (*flag, false, nullptr);
                f.sceneListTree().removeChild (scene, &history);
            }
            states.push_back (stateNow());
            EXPECT_EQ (history.getUndoDescriptions().size(), (int) states.size() - 1) << "one undo step a scene";
        }
        EXPECT_EQ (states.back().targets, c.expected);
        engineMatchesTree ("done");

        // After step k (0: as opened), with the history at that step.
        const auto expectState = [&] (size_t k, const std::string& when)
        {
            const auto now = stateNow();
            EXPECT_EQ (now.targets, states[k].targets) << when;
            EXPECT_EQ (now.arms, states[k].arms) << when << ": the snapshot entries";
            EXPECT_EQ (unsaved.hasChanges(), k != 0) << when;
            engineMatchesTree (when);
        };
        const auto undoAll = [&] (const std::string& round)
        {
            for (size_t k = states.size() - 1; k > 0; --k)
            {
                const auto when = round + " undo to step " + std::to_string (k - 1);
                ASSERT_TRUE (history.undo()) << when;
                expectState (k - 1, when);
            }
        };
        undoAll ("first");
        for (size_t k = 1; k < states.size(); ++k)
        {
            const auto when = "redo of step " + std::to_string (k);
            ASSERT_TRUE (history.redo()) << when;
            expectState (k, when);
        }
        undoAll ("second");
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
