// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ValueTreeObjectList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

// The eleven scene snapshot entries of a track or a clip (entry i belongs to the scene at
// SCENE_LIST index i): one object per entry node, made once. The entries never come or go, so
// any thread may read the list.
template <typename Entry>
class SnapshotEntryList : private ValueTreeObjectList<Entry>
{
    using Base = ValueTreeObjectList<Entry>;

public:
    using MakeEntry = std::function<std::unique_ptr<Entry> (const juce::ValueTree& entryNode)>;

    SnapshotEntryList (juce::ValueTree listNode, const juce::Identifier& entryNodeType, MakeEntry makeEntry)
        : Base (std::move (listNode), Base::Following::nothing), entryType (entryNodeType), make (std::move (makeEntry))
    {
        Base::rebuildObjects();
    }

    ~SnapshotEntryList() override { Base::freeObjects(); }

    // Any thread; the entry is null outside 0 .. size() - 1.
    using Base::size;
    using Base::operator[];

    const juce::ValueTree& getTree() const noexcept { return Base::getParentNode(); }

private:
    bool isSuitableType (const juce::ValueTree& node) const override { return node.hasType (entryType); }
    std::unique_ptr<Entry> createObject (const juce::ValueTree& node) override { return make (node); }
    juce::ValueTree nodeOf (const Entry& entry) const override { return entry.getTree(); }

    const juce::Identifier entryType;
    const MakeEntry make;
};
