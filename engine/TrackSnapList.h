// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AtomicWrapper.h"
#include "engine/SnapshotEntryList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <utility>
#include <vector>

// Whether a track is armed in one scene: entry i of its TRACK_SNAP_LIST belongs to the scene
// at SCENE_LIST index i.
class TrackSnap : public juce::ValueTree::Listener
{
public:
    TrackSnap (juce::ValueTree trackSnapTree, juce::UndoManager* undoManager);
    ~TrackSnap() override;

    // Any thread.
    bool isArmed() const noexcept { return arm.get(); }
    // Message thread: joins the undo manager's current transaction.
    void setArmed (bool shouldBeArmed) { arm = shouldBeArmed; }

    // Message thread.
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;

    const juce::ValueTree& getTree() const noexcept { return tree; }

private:
    juce::ValueTree tree;
    // Written by the message thread, read by the audio thread (scene player).
    juce::CachedValue<AtomicWrapper<bool>> arm;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackSnap)
};

// The snapshot entries of one track.
class TrackSnapList : public SnapshotEntryList<TrackSnap>
{
public:
    TrackSnapList (juce::ValueTree trackSnapListTree, juce::UndoManager* undoManager);

    // False outside the entries; any thread.
    bool isArmedIn (int index) const noexcept;

    // Message thread: writes one scene's entries of several tracks (into the undo manager's
    // current transaction). Disarms go first, so that the rule "a scene arms at most one
    // track" never disarms an entry behind the undo manager's back, which undo could then not
    // restore. While the undo manager undoes or redoes, nothing is written: the history
    // replays these entries itself, and the undo manager would drop a write made then and
    // leave the cached value apart from the tree.
    static void writeEntries (const std::vector<std::pair<TrackSnap*, bool>>& entries, const juce::UndoManager& undoManager);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackSnapList)
};
