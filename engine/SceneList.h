// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/BlockClaim.h"
#include "engine/FixedList.h"
#include "engine/Scene.h"
#include "engine/TimedEvent.h"
#include "engine/TransportRequests.h"
#include "model/ChoreTimer.h"
#include "model/HandOver.h"
#include "model/ProcessorBase.h"
#include "model/ValueTreeObjectList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class Playhead;
class TrackList;

enum class SceneEventType
{
    launch,
    stop,
    follow
};

using SceneEvent = TimedEvent<SceneEventType, Scene>;

// The project's scene engine: one Scene per SCENE child (at most eleven, one per snapshot
// entry), the scene queue, and its dispatch at the start of every block.
//
// Hand-over: the message thread owns the scene objects and its own vector of them; the audio
// thread owns the queue, the current scene and a vector of plain pointers. Every change the
// message thread makes (an event with its cancellations, a follow-event removal, an inserted or
// removed scene) travels as one command through a single-writer FIFO and is applied whole at
// the next block start, after the transport's start and stop, which are taken first. A removed
// scene goes back through a second FIFO once the audio thread has dropped it, and the message
// thread deletes it.
// While no device runs the engine (and only then: blocks that come late still come), the message
// thread stands in for the audio thread (BlockClaim) and applies the waiting commands itself, so
// that none is lost and removed scenes are deleted. The queue has fixed room; an event that finds none is refused, and the scene's
// flags then show what will really happen.
class SceneList : public ProcessorBase,
                  public TransportRequests,
                  private ValueTreeObjectList<Scene>
{
public:
    static constexpr int maxScenes = 11;
    // The most scene events one block acts on.
    static constexpr int maxDispatchesPerBlock = 64;

    SceneList (juce::ValueTree sceneListTree, juce::UndoManager& undoManager, Playhead& playhead, TrackList& trackList, ChoreTimer& chores);
    ~SceneList() override;

    // Audio thread.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    // Message thread. False when the event found no room; a refused launch has cleared the
    // scene's launch flags, a refused stop set them again.
    bool addEvent (const SceneEvent& event);
    // Message thread. False when there was no room: the follow action stays queued.
    bool removeFollowEvents (Scene& scene);

    // Message thread: the scenes in SCENE_LIST order.
    int getNumScenes() const noexcept { return size(); }
    Scene* getScene (int index) const noexcept { return (*this)[index]; }
    TrackList& getTrackList() const noexcept { return trackList; }

    // Audio thread: the scene player's follow action (false, and nothing queued, when the
    // queue is full) and the other scenes' flags.
    bool appendFollowEvent (const SceneEvent& event);
    void unlaunchOthersOnAudioThread (const Scene& scene) noexcept;
    // Audio thread (or the message thread while no block runs).
    Scene* getCurrentScene() const noexcept { return currentScene; }
    int getNumQueuedEvents() const noexcept { return (int) events.size(); }
    void startCurrentScene (double tick);
    void stopCurrentScene (double tick);


    static constexpr int maxQueued = 64;

    // Message thread: deletes the scenes that the audio thread has dropped.
    void collectRemovedScenes();
    int getNumRemovedScenesPending() const noexcept { return (int) detachedScenes.size(); }

private:
    struct Command
    {
        enum class Type
        {
            add,
            removeFollow,
            insert,
            remove
        };

        Type type = Type::add;
        SceneEvent event;
        Scene* scene = nullptr;
        int index = 0;
    };

    // Message thread: the object list's hooks. Eleven snapshot entries allow eleven scenes:
    // another SCENE node stays without engine. A scene stands for its position, the index of
    // its snapshot entries, so a reorder of SCENE_LIST moves nothing. Each scene that comes
    // or goes moves the snapshot entries behind it and the follow targets, and is published
    // to the audio thread.
    bool isSuitableType (const juce::ValueTree& node) const override;
    std::unique_ptr<Scene> createObject (const juce::ValueTree& node) override;
    juce::ValueTree nodeOf (const Scene& scene) const override { return scene.getTree(); }
    void objectAdded (Scene& scene) override;
    void objectRemoved (std::unique_ptr<Scene>& scene, int formerIndex) override;

    // Message thread, every choreTicks chore ticks while commands or dropped scenes wait.
    void standInOrCollect();
    bool post (const Command& command);
    void postStructural (const Command& command);
    bool standInForAudioThread();
    // Audio thread, or the message thread standing in for it.
    void applyCommands();
    void applyAdd (const SceneEvent& event);
    void restartWithTransport (double blockStart);
    void stopWithTransport();
    void removeEventsOf (const Scene* scene, bool launches, bool stops, bool follows);
    int audioIndexOf (const Scene* scene) const noexcept;
    void shiftSnapshots (int from, int to);
    // Message thread: every target at or past `from` but that of `except` moves by `by`.
    void moveFollowTargets (int from, int by, const Scene* except);

    juce::UndoManager& undoManager;
    Playhead& playhead;
    TrackList& trackList;
    // Message thread only: set while the constructor and the destructor make or free every
    // scene with no block running; nothing moves or is published per scene then.
    bool quiet = false;
    // Message thread only: removed scenes that the audio thread may still refer to.
    std::vector<std::unique_ptr<Scene>> detachedScenes;
    // Audio thread only (after construction; or the message thread standing in for it): the
    // queue, the scenes in SCENE_LIST order once every command is applied, and the current scene.
    FixedList<SceneEvent, (size_t) maxQueued> events;
    std::vector<Scene*> audioScenes;
    Scene* currentScene = nullptr;

    // Written by the message thread, read by the audio thread.
    SpscFifo<Command, 1024> commandFifo;
    // Written by the audio thread (a removed scene it has dropped), read by the message thread.
    SpscFifo<Scene*, 1024> droppedFifo;
    // Taken by the audio thread for each block, or by the message thread standing in for it.
    BlockClaim claim;
    // 20 ms.
    static constexpr int choreTicks = 2;
    // Message thread.
    ChoreTimer::Chore standIn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SceneList)
};
