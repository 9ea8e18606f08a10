// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackSnapList.h"

#include "model/ModelIds.h"

TrackSnap::TrackSnap (juce::ValueTree trackSnapTree, juce::UndoManager* um)
    : tree (std::move (trackSnapTree))
{
    // A missing arm property reads as false. Writes through arm join the given undo manager's
    // current transaction.
    arm.referTo (tree, ModelIds::arm, um, AtomicWrapper<bool> (false));
    tree.addListener (this);
}

TrackSnap::~TrackSnap()
{
    tree.removeListener (this);
}

void TrackSnap::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    if (changedTree != tree || property != ModelIds::arm)
        return;

    // The cached value's own refresh may come after this callback.
    arm.forceUpdateOfCachedValue();
    const bool armed = arm.get();
    // The entry's position in its list is the scene index. The track is the list's parent and the
    // track list is its grandparent. An entry not yet placed in a full project (index -1, or no
    // track list) therefore changes nothing further.
    auto snapList = tree.getParent();
    const int index = snapList.indexOf (tree);
    const auto trackTree = snapList.getParent();
    auto trackListTree = trackTree.getParent();
    if (index < 0 || ! trackListTree.isValid())
        return;

    // A scene arms at most one track.
    if (armed)
    {
        for (int t = 0; t < trackListTree.getNumChildren(); ++t)
        {
            auto other = trackListTree.getChild (t);
            if (other == trackTree)
                continue;
            // Entry `index` of another track's list belongs to the same scene. A shorter list
            // gives an invalid child, which is skipped.
            auto entry = other.getChildWithName (ModelIds::TRACK_SNAP_LIST).getChild (index);
            if (entry.isValid())
                entry.setProperty (ModelIds::arm, false, nullptr);
        }
    }

    // Editing the launched scene arms the track at once.
    auto root = trackListTree.getParent();
    const auto scene = root.getChildWithName (ModelIds::SCENE_LIST).getChild (index);
    // The track's own arm property follows this entry, armed or disarmed, outside any undo
    // transaction.
    if (scene.isValid() && (bool) scene[ModelIds::launch])
        juce::ValueTree (trackTree).setProperty (ModelIds::arm, armed, nullptr);
}

TrackSnapList::TrackSnapList (juce::ValueTree trackSnapListTree, juce::UndoManager* um)
    : SnapshotEntryList (std::move (trackSnapListTree), ModelIds::TRACK_SNAP, [um] (const juce::ValueTree& entry) {
          return std::make_unique<TrackSnap> (entry, um);
      })
{
}

bool TrackSnapList::isArmedIn (int index) const noexcept
{
    // A null entry, as for an index outside the list, answers false.
    auto* snap = (*this)[index];
    return snap != nullptr && snap->isArmed();
}

void TrackSnapList::writeEntries (const std::vector<std::pair<TrackSnap*, bool>>& entries, const juce::UndoManager& undoManager)
{
    if (undoManager.isPerformingUndoRedo())
        return;

    // Two passes. With entries A true and B false, B is disarmed first. Arming A then clears only
    // entries that already read false.
    for (const bool armed : { false, true })
        for (const auto& [snap, value] : entries)
            if (snap != nullptr && value == armed)
                snap->setArmed (value);
}
