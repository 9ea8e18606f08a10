// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AudioPropertyWrapper.h"
#include "engine/SnapshotEntryList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Playhead;

// Whether a clip plays in one scene: entry i of its CLIP_SNAP_LIST belongs to the scene at
// SCENE_LIST index i.
class ClipSnap : public juce::ValueTree::Listener
{
public:
    ClipSnap (juce::ValueTree clipSnapTree, Playhead& playhead, class ClipSnapList& list);
    ~ClipSnap() override;

    // Any thread.
    bool isLaunched() const noexcept { return launch.get(); }
    // Any thread; the owner is not called back, nothing is queued.
    void setLaunched (bool shouldBeLaunched) noexcept { launch.set (shouldBeLaunched); }

    // Message thread.
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;

    const juce::ValueTree& getTree() const noexcept { return tree; }

private:
    juce::ValueTree tree;
    // Written by the message thread (capture, shifts, exclusivity) and read by the audio
    // thread (scene player).
    AudioPropertyWrapper<bool> launch;
    Playhead& playhead;
    ClipSnapList& list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipSnap)
};

// The snapshot entries of one clip.
class ClipSnapList : public SnapshotEntryList<ClipSnap>
{
public:
    ClipSnapList (juce::ValueTree clipSnapListTree, Playhead& playhead);

    // False outside the entries; any thread.
    bool isLaunchedIn (int index) const noexcept;

    // Message thread: writes entries of several clips as one step of the undo manager's
    // current transaction, so that undo and redo of a scene's insertion or removal put back
    // exactly what each entry held. The entries' own rules do not run, as for mirror writes.
    // While the undo manager undoes or redoes, nothing is written: the history replays these
    // entries itself.
    static void writeEntries (const std::vector<std::pair<ClipSnap*, bool>>& entries, juce::UndoManager& undoManager);

    // Queues a sceneLaunch (true) or sceneStop (false) of the clip at a tick on its clip list.
    // Set by the owning clip before the first tree change reaches the entries, on the message
    // thread; called on the message thread (entry edits, fromBlock false) and the audio thread
    // (scene player, fromBlock true). Without it, edits of a launched scene's entries queue
    // nothing.
    std::function<void (bool sceneLaunch, double tick, bool fromBlock)> queueSceneEvent;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipSnapList)
};
