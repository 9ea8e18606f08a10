// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ValueTreeObjectList.h"

#include <gtest/gtest.h>

namespace
{
const juce::Identifier item { "ITEM" }, other { "OTHER" }, name { "name" };

struct Item
{
    juce::ValueTree node;
};

struct ItemList : ValueTreeObjectList<Item>
{
    explicit ItemList (juce::ValueTree parentNode) : ValueTreeObjectList (std::move (parentNode)) { rebuildObjects(); }
    ~ItemList() override { freeObjects(); }

    juce::StringArray names() const
    {
        juce::StringArray result;
        for (auto& object : getObjects())
            result.add (object->node[name].toString());
        return result;
    }

    bool isSuitableType (const juce::ValueTree& node) const override { return node.hasType (item); }
    std::unique_ptr<Item> createObject (const juce::ValueTree& node) override { return std::make_unique<Item> (Item { node }); }
    juce::ValueTree nodeOf (const Item& object) const override { return object.node; }
    void objectAdded (Item&) override { ++added; }
    void objectRemoved (std::unique_ptr<Item>&) override { ++removed; }
    void objectOrderChanged() override { ++reordered; }

    int added = 0, removed = 0, reordered = 0;
};

juce::ValueTree child (const juce::Identifier& type, const char* text)
{
    juce::ValueTree node { type };
    node.setProperty (name, text, nullptr);
    return node;
}
} // namespace

TEST (ValueTreeObjectList, FollowsAdditionsRemovalsAndReordersOfMatchingChildrenOnly)
{
    juce::ValueTree parent { "PARENT" };
    parent.appendChild (child (item, "a"), nullptr);
    parent.appendChild (child (other, "x"), nullptr);
    parent.appendChild (child (item, "b"), nullptr);

    ItemList list { parent };
    EXPECT_EQ (list.names(), juce::StringArray ({ "a", "b" }));
    EXPECT_EQ (list.added, 2);

    parent.addChild (child (item, "c"), 1, nullptr); // between a and x
    parent.addChild (child (other, "y"), 0, nullptr);
    EXPECT_EQ (list.names(), juce::StringArray ({ "a", "c", "b" }));

    const auto b = parent.getChildWithProperty (name, "b");
    EXPECT_EQ (list.indexOfNode (b), 2);
    EXPECT_EQ (list.indexOf (list.findObjectFor (b)), 2);
    EXPECT_EQ (list.indexOfNode (parent.getChildWithProperty (name, "x")), -1);
    EXPECT_EQ (list.findObjectFor (juce::ValueTree { item }), nullptr);

    parent.moveChild (parent.indexOf (b), 0, nullptr);
    EXPECT_EQ (list.names(), juce::StringArray ({ "b", "a", "c" }));
    EXPECT_EQ (list.reordered, 1);

    parent.removeChild (parent.getChildWithProperty (name, "a"), nullptr);
    parent.removeChild (parent.getChildWithProperty (name, "y"), nullptr);
    EXPECT_EQ (list.names(), juce::StringArray ({ "b", "c" }));
    EXPECT_EQ (list.removed, 1);

    // Children of another node of the same type are not the list's.
    juce::ValueTree elsewhere { "PARENT" };
    elsewhere.appendChild (child (item, "z"), nullptr);
    EXPECT_EQ (list.size(), 2);
}

TEST (ValueTreeObjectList, AnUndoneRemovalPutsTheObjectBackAtItsIndex)
{
    juce::UndoManager undo;
    juce::ValueTree parent { "PARENT" };
    for (auto* text : { "a", "b", "c" })
        parent.appendChild (child (item, text), nullptr);
    ItemList list { parent };

    undo.beginNewTransaction();
    parent.removeChild (1, &undo);
    EXPECT_EQ (list.names(), juce::StringArray ({ "a", "c" }));
    undo.undo();
    EXPECT_EQ (list.names(), juce::StringArray ({ "a", "b", "c" }));
}
