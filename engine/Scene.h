// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Launcher.h"
#include "model/AtomicWrapper.h"
#include "model/AudioPropertyWrapper.h"

#include <juce_data_structures/juce_data_structures.h>

class Playhead;
class Scene;
class SceneList;

// A scene's launcher: launches and stops go to the scene list's queue. Scenes are always
// exclusive: a scene chosen on the controller unchooses every other.
class SceneLauncher : public Launcher
{
public:
    SceneLauncher (juce::ValueTree sceneTree, Playhead& playhead, Scene& scene);

    // Either thread.
    void clearOtherRemoteLaunches() override;

private:
    void launchChanged (bool launched, double tick) override;

    Scene& scene;
};

// Carries out a scene's starts and stops.
class ScenePlayer : public juce::ValueTree::Listener
{
public:
    ScenePlayer (juce::ValueTree sceneTree, Playhead& playhead, Scene& scene, SceneLauncher& launcher);
    ~ScenePlayer() override;

    // Message thread.
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;
    void detach();

    // Audio thread; index is the scene's snapshot entry. Without clip events when the
    // transport restarts the scene: its clips resume with their own lists.
    void start (double tick, int index, bool queueClipEvents = true);
    void stop (double tick, int index);

    // Any thread.
    bool isPlaying() const noexcept { return play.get(); }
    void setPlaying (bool shouldPlay) noexcept { play.set (shouldPlay); }
    double getStartTicks() const noexcept { return startTicks.get(); }
    double getFollowTicks() const noexcept { return followTicks.get(); }
    int getFollowTarget() const noexcept { return followTarget.get(); }

private:
    juce::ValueTree tree;
    // Written by the audio thread (start, stop) and the message thread (tree); read by both.
    AudioPropertyWrapper<bool> play;
    AudioPropertyWrapper<double> startTicks;
    // Written by the message thread (tree, list), read by the audio thread (follow actions).
    juce::CachedValue<AtomicWrapper<int>> followTarget;
    juce::CachedValue<AtomicWrapper<int>> followRepeat;
    // Written by the audio thread (start), read by the message thread: a mirror, because a
    // cached value would write the tree from the audio thread.
    AudioPropertyWrapper<double> followTicks;
    Playhead& playhead;
    Scene& scene;
    SceneLauncher& launcher;
};

// One SCENE of SCENE_LIST.
class Scene
{
public:
    Scene (juce::ValueTree sceneTree, juce::UndoManager& undoManager, Playhead& playhead, SceneList& sceneList);
    ~Scene();

    // Message thread: index among the parent's children, -1 without a parent.
    int getIndex() const;

    // Audio thread.
    void start (double tick, int index, bool queueClipEvents = true) { player.start (tick, index, queueClipEvents); }
    void stop (double tick, int index) { player.stop (tick, index); }

    // Any thread.
    int getFollowTarget() const noexcept { return player.getFollowTarget(); }
    bool isPlaying() const noexcept { return player.isPlaying(); }
    bool isLaunched() const noexcept { return launcher.isLaunched(); }
    double getFollowTicks() const noexcept { return player.getFollowTicks(); }
    double getStartTicks() const noexcept { return player.getStartTicks(); }
    bool isFollowPending() const noexcept;
    void setNotPlaying() noexcept { player.setPlaying (false); }
    void clearLaunch() noexcept { launcher.setLaunchFlags (false); }
    void clearRemoteLaunch() noexcept { launcher.setLaunchFromRemote (false); }

    // Message thread: into the undo manager's current transaction, with the scene that comes
    // or goes, so that undoing that step gives the target back.
    void setFollowTarget (int target);
    void captureSnapshot (int index);
    // The SCENE node left the tree: from now on the scene reacts to nothing.
    void detachFromModel();

    SceneLauncher& getLauncher() noexcept { return launcher; }
    ScenePlayer& getPlayer() noexcept { return player; }
    SceneList& getSceneList() const noexcept { return sceneList; }
    const juce::ValueTree& getTree() const noexcept { return tree; }
    bool operator== (const Scene& other) const noexcept { return tree == other.tree; }

private:
    juce::ValueTree tree;
    juce::CachedValue<bool> snap;
    juce::UndoManager& undoManager;
    Playhead& playhead;
    SceneLauncher launcher;
    ScenePlayer player;
    SceneList& sceneList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Scene)
};
