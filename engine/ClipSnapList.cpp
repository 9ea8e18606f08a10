// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipSnapList.h"

#include "engine/Playhead.h"
#include "model/ModelIds.h"
#include "model/Modes.h"

namespace
{
// Message thread only: raised while an entry clears the same entry of the track's other clips,
// and while snapshot shifts and captures are written or replayed, so that those writes behave
// as mirror writes and do not call their entries back.
int exclusivityWrites = 0;

void writeQuietly (juce::ValueTree entry, bool launched)
{
    ++exclusivityWrites;
    entry.setProperty (ModelIds::launch, launched, nullptr);
    --exclusivityWrites;
}

// Entries of several clips, as they were before a write and after it.
class EntryWrites : public juce::UndoableAction
{
public:
    struct Entry
    {
        juce::ValueTree node;
        bool before;
        bool after;
    };

    explicit EntryWrites (std::vector<Entry> e) : entries (std::move (e)) {}

    bool perform() override
    {
        for (auto& e : entries)
            writeQuietly (e.node, e.after);
        return true;
    }

    bool undo() override
    {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            writeQuietly (it->node, it->before);
        return true;
    }

    int getSizeInUnits() override { return (int) entries.size() * 8 + 16; }

private:
    std::vector<Entry> entries;
};

juce::ValueTree rootOf (juce::ValueTree node)
{
    while (node.getParent().isValid())
        node = node.getParent();
    return node;
}
} // namespace

ClipSnap::ClipSnap (juce::ValueTree clipSnapTree, Playhead& ph, ClipSnapList& owner)
    : tree (std::move (clipSnapTree)),
      launch (tree, ModelIds::launch, this),
      playhead (ph),
      list (owner)
{
    tree.addListener (this);
}

ClipSnap::~ClipSnap()
{
    tree.removeListener (this);
}

void ClipSnap::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    if (changedTree != tree || property != ModelIds::launch)
        return;

    const bool launched = launch.refresh();
    if (exclusivityWrites > 0)
        return;

    const int index = tree.getParent().indexOf (tree);
    const auto clipTree = tree.getParent().getParent();
    const auto clipListTree = clipTree.getParent();
    const auto trackTree = clipListTree.getParent();

    // On an exclusive track a scene holds at most one clip.
    if (launched && index >= 0 && clipListTree.isValid() && juce::VariantConverter<TrackMode>::fromVar (trackTree[ModelIds::mode]) == TrackMode::exclusiveClips)
    {
        ++exclusivityWrites;
        for (int c = 0; c < clipListTree.getNumChildren(); ++c)
        {
            auto other = clipListTree.getChild (c);
            if (other == clipTree)
                continue;
            auto entry = other.getChildWithName (ModelIds::CLIP_SNAP_LIST).getChild (index);
            if (entry.isValid())
                entry.setProperty (ModelIds::launch, false, nullptr);
        }
        --exclusivityWrites;
    }

    // Editing the launched scene takes effect at the next block start.
    const auto scene = rootOf (tree).getChildWithName (ModelIds::SCENE_LIST).getChild (index);
    if (scene.isValid() && (bool) scene[ModelIds::launch] && list.queueSceneEvent)
        list.queueSceneEvent (launched, playhead.getWindowEnd(), false);
}

ClipSnapList::ClipSnapList (juce::ValueTree clipSnapListTree, Playhead& ph)
    : SnapshotEntryList (std::move (clipSnapListTree), ModelIds::CLIP_SNAP, [this, &ph] (const juce::ValueTree& entry) {
          return std::make_unique<ClipSnap> (entry, ph, *this);
      })
{
}

void ClipSnapList::writeEntries (const std::vector<std::pair<ClipSnap*, bool>>& entries, juce::UndoManager& undoManager)
{
    if (undoManager.isPerformingUndoRedo())
        return;

    std::vector<EntryWrites::Entry> changes;
    for (const auto& [snap, launched] : entries)
        if (snap != nullptr && (bool) snap->getTree()[ModelIds::launch] != launched)
            changes.push_back ({ snap->getTree(), (bool) snap->getTree()[ModelIds::launch], launched });

    if (! changes.empty())
        undoManager.perform (new EntryWrites (std::move (changes)));
}

bool ClipSnapList::isLaunchedIn (int index) const noexcept
{
    auto* snap = (*this)[index];
    return snap != nullptr && snap->isLaunched();
}
