// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipLauncher.h"

#include "engine/Clip.h"
#include "engine/ClipList.h"
#include "engine/SceneList.h"
#include "engine/Track.h"
#include "engine/TrackList.h"
#include "model/ModelIds.h"

ClipLauncher::ClipLauncher (juce::ValueTree clipTree, Playhead& ph, Clip& owner)
    : Launcher (std::move (clipTree), ph), clip (owner)
{
}

bool ClipLauncher::canQueue() const
{
    // A node that has left the list queues nothing: its clip is on its way out.
    return clip.getClipList() != nullptr && ! clip.isRemoved();
}

void ClipLauncher::launchChanged (bool launched, double tick)
{
    auto& clipList = *clip.getClipList();
    if (launched)
    {
        // Refused for want of room: the clip stays unlaunched, and so do its flags. Written
        // into the tree at once, since a mirror write made inside this notification would
        // be undone by the mirror's own notification when that comes after this one.
        if (! clipList.addEvent ({ { ClipEvent::Type::launch, tick, &clip } }))
        {
            tree.setPropertyExcludingListener (this, ModelIds::launch, false, nullptr);
            tree.setPropertyExcludingListener (this, ModelIds::launchFromRemote, false, nullptr);
            return;
        }
        clearOtherRemoteLaunches();
    }
    else if (! clipList.addEvent ({ { ClipEvent::Type::stop, tick, &clip } }))
    {
        // A refused stop: the clip that was launched, playing or about to, stays so.
        tree.setPropertyExcludingListener (this, ModelIds::launch, true, nullptr);
        return;
    }

    setLaunchFromRemote (launched);
    resetLaunchedScenes();
}

void ClipLauncher::clearOtherRemoteLaunches()
{
    auto* clipList = clip.getClipList();
    if (clipList == nullptr || clipList->getTrack().getMode() != TrackMode::exclusiveClips)
        return;

    for (int i = 0; i < clipList->getNumClips(); ++i)
        if (auto* other = clipList->getClip (i); other != nullptr && *other != clip)
            other->clearRemoteLaunch();
}

void ClipLauncher::resetLaunchedScenes()
{
    auto* clipList = clip.getClipList();
    if (clipList == nullptr)
        return;

    // Through the scenes' own mirrors: their launchers are not called back, so no scene stop
    // is queued, and the current scene with its pending follow action stays as it is.
    auto& scenes = clipList->getTrack().getTrackList().getSceneList();
    for (int i = 0; i < scenes.getNumScenes(); ++i)
    {
        auto* scene = scenes.getScene (i);
        if (scene == nullptr || ! scene->isLaunched())
            continue;

        scene->clearLaunch();
        if (! scene->isFollowPending())
            scene->setNotPlaying();
    }
}
