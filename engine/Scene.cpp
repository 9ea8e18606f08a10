// SPDX-License-Identifier: GPL-3.0-or-later
#include "Scene.h"

#include "engine/Clip.h"
#include "engine/ClipSnapList.h"
#include "engine/Playhead.h"
#include "engine/SceneList.h"
#include "engine/Track.h"
#include "engine/TrackList.h"
#include "model/ModelIds.h"
#include "model/MusicalTime.h"

#include <algorithm>
#include <cstdint>

//==============================================================================
SceneLauncher::SceneLauncher (juce::ValueTree sceneTree, Playhead& ph, Scene& s)
    : Launcher (std::move (sceneTree), ph), scene (s)
{
}

// Queues a launch or a stop event for this scene at tick on the scene list. A launch also clears
// the remote launch of every other scene. The remote flag always follows the request. When the
// list refuses the event, the launch flags are set to the opposite state, so they show that
// nothing changes.
void SceneLauncher::launchChanged (bool launched, double tick)
{
    auto& list = scene.getSceneList();
    bool queued = false;
    if (launched)
    {
        queued = list.addEvent ({ SceneEvent::Type::launch, tick, &scene });
        clearOtherRemoteLaunches();
    }
    else
    {
        queued = list.addEvent ({ SceneEvent::Type::stop, tick, &scene });
    }
    setLaunchFromRemote (launched);
    // Refused for want of room: the flags show what will really happen.
    if (! queued)
        setLaunchFlags (! launched);
}

// Walks every scene slot by index and skips empty slots and this scene. After the call, only this
// scene can still hold a remote launch.
void SceneLauncher::clearOtherRemoteLaunches()
{
    auto& list = scene.getSceneList();
    for (int i = 0; i < list.getNumScenes(); ++i)
        if (auto* other = list.getScene (i); other != nullptr && other != &scene)
            other->clearRemoteLaunch();
}

//==============================================================================
ScenePlayer::ScenePlayer (juce::ValueTree sceneTree, Playhead& ph, Scene& s, SceneLauncher& l)
    : tree (std::move (sceneTree)),
      play (tree, ModelIds::play, this),
      startTicks (tree, ModelIds::startTicks, this),
      followTicks (tree, ModelIds::followTicks, this),
      playhead (ph),
      scene (s),
      launcher (l)
{
    // Both values default to 0. Because no undo manager is given, changes to them are not
    // undoable.
    followTarget.referTo (tree, ModelIds::followTarget, nullptr, AtomicWrapper<int> (0));
    followRepeat.referTo (tree, ModelIds::followRepeat, nullptr, AtomicWrapper<int> (0));
    tree.addListener (this);
    // Resets the playing state, start tick and follow tick on construction. A scene read from a
    // file therefore starts stopped, with no follow action pending.
    play.set (false);
    startTicks.set (0.0);
    followTicks.set (0.0);
}

ScenePlayer::~ScenePlayer()
{
    tree.removeListener (this);
}

// Stops listening without being destroyed, so later changes to play no longer remove follow
// events.
void ScenePlayer::detach()
{
    tree.removeListener (this);
}

void ScenePlayer::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    // Only changes to play on this scene's own tree are handled.
    if (changedTree != tree || property != ModelIds::play)
        return;

    // Refused for want of room: the follow action comes all the same, and the scene plays on.
    if (! play.refresh() && ! scene.getSceneList().removeFollowEvents (scene))
        play.set (true);
}

// Sets each track's arm from this scene's snapshot at index and, when asked, queues each clip's
// launch or unlaunch at tick. It also finds the longest loop among the launched clips, which sets
// when the follow action is due.
void ScenePlayer::start (double tick, int index, bool queueClipEvents)
{
    auto& list = scene.getSceneList();
    auto& tracks = list.getTrackList();
    std::int64_t longest = 0;

    for (int t = 0; t < tracks.getNumTracks(); ++t)
    {
        auto* track = tracks.getTrack (t);
        if (track == nullptr)
            continue;
        // A track is armed exactly when the scene's snapshot at index says so.
        track->setArm (track->getTrackSnapList().isArmedIn (index));

        auto& clips = track->getClipList();
        for (int c = 0; c < clips.getNumClips(); ++c)
        {
            auto* clip = clips.getClip (c);
            if (clip == nullptr)
                continue;
            auto& snaps = clip->getSnaps();
            const bool launched = snaps.isLaunchedIn (index);
            if (queueClipEvents && snaps.queueSceneEvent)
                snaps.queueSceneEvent (launched, tick, true);
            // Within the longest loop a file can keep, so that the product below stays exact.
            if (launched)
                longest = std::max (longest, (std::int64_t) std::min (clip->getLoopLength(), MusicalTime::maxTicks));
        }
    }

    startTicks.set (tick);
    // Play turns on only while the transport runs. The launch flags are raised either way.
    if (playhead.isPlaying())
        play.set (true);
    launcher.setLaunchFlags (true);
    list.unlaunchOthersOnAudioThread (scene);

    // The repeat count is clamped to 0..maxFollowRepeat, and 0 means no follow action. For
    // example, repeat 2, longest loop 3840 and tick 1000 give a follow action due at 2 × 3840 +
    // 1000 = 8680.
    const int repeat = juce::jlimit (0, MusicalTime::maxFollowRepeat, (int) followRepeat.get());
    if (longest > 0 && repeat > 0)
    {
        const double due = (double) ((std::int64_t) repeat * longest) + tick;
        // A full queue has no room for the follow action: none is pending then.
        followTicks.set (list.appendFollowEvent ({ SceneEvent::Type::follow, due, &scene }) ? due : 0.0);
    }
    else
    {
        followTicks.set (0.0);
    }
}

// Queues an unlaunch only for clips launched in this scene's slot; other clips play on. Setting
// play to false makes the listener drop this scene's follow events.
void ScenePlayer::stop (double tick, int index)
{
    forEachClip (scene.getSceneList().getTrackList(), [index, tick] (Clip& clip) {
        auto& snaps = clip.getSnaps();
        if (snaps.isLaunchedIn (index) && snaps.queueSceneEvent)
            snaps.queueSceneEvent (false, tick, true);
    });

    play.set (false);
    launcher.setLaunchFlags (false);
}

//==============================================================================
Scene::Scene (juce::ValueTree sceneTree, juce::UndoManager& um, Playhead& ph, SceneList& list)
    : tree (std::move (sceneTree)),
      undoManager (um),
      playhead (ph),
      launcher (tree, ph, *this),
      player (tree, ph, *this, launcher),
      sceneList (list)
{
    snap.referTo (tree, ModelIds::snap, nullptr, false);
    // A scene created with snap set captures the current state into its own slot. The flag is
    // cleared even when the index is out of range and nothing is captured.
    if (snap.get())
    {
        const int index = getIndex();
        if (juce::isPositiveAndBelow (index, SceneList::maxScenes))
            captureSnapshot (index);
        snap = false;
    }
}

Scene::~Scene() = default;

int Scene::getIndex() const
{
    const auto parent = tree.getParent();
    // -1 while the scene's node has no parent.
    return parent.isValid() ? parent.indexOf (tree) : -1;
}

void Scene::setFollowTarget (int target)
{
    tree.setProperty (ModelIds::followTarget, target, &undoManager);
}

bool Scene::isFollowPending() const noexcept
{
    // A follow tick of 0 means none is pending, and it never lies beyond the window end.
    return player.getFollowTicks() > playhead.getWindowEnd();
}

// Gathers each track's arm and, for clips that have an entry in slot index, their launch property.
// Each batch is written in one call through the undo manager.
void Scene::captureSnapshot (int index)
{
    auto& tracks = sceneList.getTrackList();
    std::vector<std::pair<TrackSnap*, bool>> arms;
    for (int t = 0; t < tracks.getNumTracks(); ++t)
        if (auto* track = tracks.getTrack (t))
            arms.emplace_back (track->getTrackSnapList()[index], track->isArmed());
    TrackSnapList::writeEntries (arms, undoManager);

    std::vector<std::pair<ClipSnap*, bool>> launches;
    forEachClip (tracks, [index, &launches] (Clip& clip) {
        if (auto* entry = clip.getSnaps()[index])
            launches.emplace_back (entry, (bool) clip.getTree()[ModelIds::launch]);
    });
    ClipSnapList::writeEntries (launches, undoManager);
}

// After this, neither the launcher nor the player reacts to changes in the tree.
void Scene::detachFromModel()
{
    launcher.detach();
    player.detach();
}
