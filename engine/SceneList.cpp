// SPDX-License-Identifier: GPL-3.0-or-later
#include "SceneList.h"

#include "engine/Clip.h"
#include "engine/ClipSnapList.h"
#include "engine/Playhead.h"
#include "engine/Track.h"
#include "engine/TrackList.h"
#include "model/ModelIds.h"

#include <algorithm>


SceneList::SceneList (juce::ValueTree sceneListTree, juce::UndoManager& um, Playhead& ph, TrackList& tracks, ChoreTimer& chores)
    : ValueTreeObjectList (std::move (sceneListTree), Following::additionsAndRemovals, maxScenes),
      undoManager (um),
      playhead (ph),
      trackList (tracks),
      standIn (chores, [this] { standInOrCollect(); })
{
    audioScenes.reserve ((size_t) maxScenes);
    quiet = true;
    rebuildObjects();
    quiet = false;

    for (auto& scene : getObjects())
    {
        audioScenes.push_back (scene.get());
        if ((bool) scene->getTree()[ModelIds::launch])
            currentScene = scene.get();
    }
}

SceneList::~SceneList()
{
    standIn.stop();
    currentScene = nullptr;
    audioScenes.clear();
    events.clear();
    quiet = true;
    freeObjects();
    detachedScenes.clear();
}

//==============================================================================
bool SceneList::standInForAudioThread()
{
    if (! claim.tryStandIn (playhead.isDeviceRunning()))
        return false;
    applyCommands();
    claim.endStandIn();
    // What the commands dropped is deleted at once, so that the way back never fills up.
    collectRemovedScenes();
    return true;
}

bool SceneList::post (const Command& command)
{
    // No room: without a device the message thread applies the waiting commands itself; while
    // one runs, its blocks take them, however late they come.
    if (commandFifo.getNumReady() == decltype (commandFifo)::room)
        standInForAudioThread();

    if (! commandFifo.push (command))
        return false;

    if (! standIn.isRunning())
        standIn.start (choreTicks);
    return true;
}

void SceneList::postStructural (const Command& command)
{
    // The audio side must follow every scene that comes and goes. Only while a block runs is
    // there no room (more commands than the FIFO holds within one block); it ends soon.
    while (! post (command))
        juce::Thread::yield();
}

bool SceneList::addEvent (const SceneEvent& event)
{
    Command c;
    c.type = Command::Type::add;
    c.event = event;
    c.scene = event.target;
    return post (c);
}

bool SceneList::removeFollowEvents (Scene& scene)
{
    Command c;
    c.type = Command::Type::removeFollow;
    c.scene = &scene;
    return post (c);
}

bool SceneList::appendFollowEvent (const SceneEvent& event)
{
    return events.push_back (event);
}

void SceneList::unlaunchOthersOnAudioThread (const Scene& scene) noexcept
{
    for (auto* other : audioScenes)
        if (other != &scene)
            other->clearRemoteLaunch();
}

void SceneList::removeEventsOf (const Scene* scene, bool launches, bool stops, bool follows)
{
    events.eraseIf ([&] (const SceneEvent& e) {
        if (e.target != scene)
            return false;
        return (launches && e.type == SceneEvent::Type::launch) || (stops && e.type == SceneEvent::Type::stop) || (follows && e.type == SceneEvent::Type::follow);
    });
}

void SceneList::applyAdd (const SceneEvent& n)
{
    if (n.type == SceneEvent::Type::launch)
    {
        // Only one scene can be pending: the last one asked for wins.
        events.eraseIf ([&] (const SceneEvent& e) {
            if (e.type == SceneEvent::Type::launch && e.target != n.target)
            {
                // Through the mirror: no stop event follows.
                e.target->getLauncher().setLaunch (false);
                return true;
            }
            return e.type == SceneEvent::Type::stop && e.target == n.target;
        });
    }
    else if (n.type == SceneEvent::Type::stop)
    {
        removeEventsOf (n.target, true, false, false);
    }

    if (events.push_back (n) || n.target == nullptr)
        return;

    // A full queue refuses the event; the scene's flags show what will really happen.
    if (n.type == SceneEvent::Type::launch)
        n.target->clearLaunch();
    else if (n.type == SceneEvent::Type::stop)
        n.target->getLauncher().setLaunchFlags (true);
}

int SceneList::audioIndexOf (const Scene* scene) const noexcept
{
    for (size_t i = 0; i < audioScenes.size(); ++i)
        if (audioScenes[i] == scene)
            return (int) i;
    return -1;
}

void SceneList::applyCommands()
{
    commandFifo.drain ([this] (const Command& c) {
        switch (c.type)
        {
            case Command::Type::add:
                applyAdd (c.event);
                break;
            case Command::Type::removeFollow:
                removeEventsOf (c.scene, false, false, true);
                break;
            case Command::Type::insert:
                audioScenes.insert (audioScenes.begin() + juce::jlimit (0, (int) audioScenes.size(), c.index), c.scene);
                break;
            case Command::Type::remove:
            {
                // Found by its node: the pointer may be compared only while the object lives.
                auto found = std::find_if (audioScenes.begin(), audioScenes.end(), [&] (Scene* s) { return *s == *c.scene; });
                if (found != audioScenes.end())
                {
                    if (currentScene == *found)
                        currentScene = nullptr;
                    Scene* removed = *found;
                    audioScenes.erase (found);
                    removeEventsOf (removed, true, true, true);
                }
                // Handed back whatever happened, so that the message thread can delete it.
                droppedFifo.push (c.scene);
                break;
            }
        }
    });
}

void SceneList::startCurrentScene (double tick)
{
    if (currentScene != nullptr)
        currentScene->start (tick, audioIndexOf (currentScene));
}

void SceneList::stopCurrentScene (double tick)
{
    if (currentScene != nullptr)
        currentScene->stop (tick, audioIndexOf (currentScene));
}

void SceneList::restartWithTransport (double s)
{
    // A launch or stop queued before the start keeps its place on its grid; the current
    // scene's follow action is scheduled again from here. The clips resume by themselves, each
    // clip list restarting its own: exactly those that played when the transport stopped.
    events.eraseIf ([] (const SceneEvent& e) { return e.type == SceneEvent::Type::follow; });
    if (currentScene != nullptr)
        currentScene->start (s, audioIndexOf (currentScene), false);
}

void SceneList::stopWithTransport()
{
    // The ticks start again from 0: a launch or stop still waiting happens where one made now
    // would, at the stopped transport's tick 0.
    events.eraseIf ([] (const SceneEvent& e) { return e.type == SceneEvent::Type::follow; });
    for (auto& e : events)
        e.tick = 0.0;
    if (currentScene != nullptr)
        currentScene->setNotPlaying();
}

void SceneList::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // The message thread stands in, which it does only while no device runs: this block, run
    // outside any device run, leaves the scenes alone.
    if (! claim.beginBlock())
        return;

    // The requests first: a launch or stop made before a Stop is then in the queue when this
    // block acts on the Stop, and the transport's state read below is never older than the
    // start or stop taken here. What comes after the take waits for the next block.
    const auto [restart, stop] = takeRequests();

    const double s = playhead.getWindowStart();
    const double e = playhead.getWindowEnd();
    const bool playing = playhead.isPlaying();

    applyCommands();

    // Both requests in one block: the transport stopped and started again when it runs now,
    // otherwise it started and stopped again.
    if (stop && playing)
        stopWithTransport();
    if (restart)
        restartWithTransport (s);
    if (stop && ! playing)
        stopWithTransport();

    // Insertion sort keeps equal ticks in queue order and never allocates; the queue is short.
    for (size_t i = 1; i < events.size(); ++i)
    {
        const auto moving = events[i];
        size_t j = i;
        for (; j > 0 && events[j - 1].tick > moving.tick; --j)
            events[j] = events[j - 1];
        events[j] = moving;
    }

    // An event whose tick already lies before this block is late, not lost: it is due now.
    auto isDue = [&] (const SceneEvent& ev) { return playing ? ev.tick < e : ev.tick <= 0.0; };

    // A scene that follows itself after a loop shorter than the block comes round again in the
    // same block: the loop is bounded whatever the loop lengths, and what is left is due at
    // the next block's start.
    for (int dispatched = 0; ! events.empty() && isDue (events.front()) && dispatched < maxDispatchesPerBlock; ++dispatched)
    {
        const auto ev = events.front();
        events.eraseAt (0);
        const double t = playing ? std::max (ev.tick, s) : 0.0;
        Scene* x = ev.target;

        switch (ev.type)
        {
            case SceneEvent::Type::launch:
                events.clear();
                stopCurrentScene (t);
                currentScene = x;
                startCurrentScene (t);
                break;

            case SceneEvent::Type::stop:
                if (x == currentScene)
                {
                    removeEventsOf (x, false, true, true);
                    stopCurrentScene (t);
                    currentScene = nullptr;
                }
                break;

            case SceneEvent::Type::follow:
            {
                if (currentScene == nullptr)
                    break;
                removeEventsOf (currentScene, false, true, true);
                const int k = currentScene->getFollowTarget();
                // A target that names no scene does nothing, as a negative one does.
                if (! juce::isPositiveAndBelow (k, (int) audioScenes.size()))
                    break;
                stopCurrentScene (t);
                currentScene = audioScenes[(size_t) k];
                startCurrentScene (t);
                break;
            }

            default:
                break;
        }
    }

    claim.endBlock();
}

//==============================================================================
void SceneList::shiftSnapshots (int from, int to)
{
    std::vector<std::pair<TrackSnap*, bool>> arms;
    for (int t = 0; t < trackList.getNumTracks(); ++t)
        if (auto* track = trackList.getTrack (t))
            if (auto* source = track->getTrackSnapList()[from])
                arms.emplace_back (track->getTrackSnapList()[to], source->isArmed());
    TrackSnapList::writeEntries (arms, undoManager);

    std::vector<std::pair<ClipSnap*, bool>> launches;
    forEachClip (trackList, [from, to, &launches] (Clip& clip) {
        auto& snaps = clip.getSnaps();
        if (auto* source = snaps[from])
            if (auto* target = snaps[to])
                launches.emplace_back (target, source->isLaunched());
    });
    ClipSnapList::writeEntries (launches, undoManager);
}

bool SceneList::isSuitableType (const juce::ValueTree& node) const
{
    return node.hasType (ModelIds::SCENE);
}

std::unique_ptr<Scene> SceneList::createObject (const juce::ValueTree& node)
{
    // The entries of the scenes behind move up first; the new scene then captures into its own.
    if (! quiet)
    {
        const int i = indexOfNode (node);
        for (int j = size() - 1; j >= i; --j)
            shiftSnapshots (j, j + 1);
    }

    return std::make_unique<Scene> (node, undoManager, playhead, *this);
}

void SceneList::objectAdded (Scene& scene)
{
    if (quiet)
        return;

    const int i = indexOf (&scene);
    Command c;
    c.type = Command::Type::insert;
    c.scene = &scene;
    c.index = i;
    postStructural (c);

    moveFollowTargets (i, +1, &scene);
}

void SceneList::objectRemoved (std::unique_ptr<Scene>& scene, int i)
{
    if (quiet)
        return;

    const int n = size() + 1;
    for (int j = i + 1; j < n; ++j)
        shiftSnapshots (j, j - 1);

    // The audio thread may still refer to the scene: it is detached now and deleted once the
    // audio thread has let go of it.
    scene->detachFromModel();

    Command c;
    c.type = Command::Type::remove;
    c.scene = scene.get();
    detachedScenes.push_back (std::move (scene));
    postStructural (c);

    moveFollowTargets (i, -1, nullptr);
}

void SceneList::moveFollowTargets (int from, int by, const Scene* except)
{
    // Written into the step that adds or removes the scene, as its snapshot entries are; an
    // undo or redo of that step replays these writes itself.
    if (undoManager.isPerformingUndoRedo())
        return;

    for (auto& other : getObjects())
        if (other.get() != except && other->getFollowTarget() >= from)
            other->setFollowTarget (other->getFollowTarget() + by);
}

void SceneList::collectRemovedScenes()
{
    droppedFifo.drain ([this] (Scene* s) {
        detachedScenes.erase (std::remove_if (detachedScenes.begin(), detachedScenes.end(), [s] (const auto& d) { return d.get() == s; }),
                              detachedScenes.end());
    });
}

void SceneList::standInOrCollect()
{
    if (commandFifo.getNumReady() == 0 || ! standInForAudioThread())
        collectRemovedScenes();

    if (commandFifo.getNumReady() == 0 && detachedScenes.empty())
        standIn.stop();
}
