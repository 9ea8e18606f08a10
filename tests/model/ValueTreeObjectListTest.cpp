// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ValueTreeObjectList.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The list makes objects for ITEM children only; OTHER children are siblings it must skip, and the
// name property is what names() reads back to check order.
const juce::Identifier item { "ITEM" }, other { "OTHER" }, name { "name" };

// The object made for each matching child, holding only its node so that nodeOf can map it back.
struct Item
{
    juce::ValueTree node;
};

// A test subclass that counts the base's callbacks, so the tests can check how often each one
// fires as well as the resulting order.
struct ItemList : ValueTreeObjectList<Item>
{
    // The first test expects added to be 2 straight after construction, so building here reports
    // each initial matching child through objectAdded.
    explicit ItemList (juce::ValueTree parentNode, Following following = Following::everything, int capacity = unlimited)
        : ValueTreeObjectList (std::move (parentNode), following, capacity)
    {
        rebuildObjects();
    }
    ~ItemList() override { freeObjects(); }

    // Object names in list order; every test compares this against the expected order.
    juce::StringArray names() const
    {
        juce::StringArray result;
        for (auto& object : getObjects())
            result.add (object->node[name].toString());
        return result;
    }

    // Only ITEM children qualify, so the OTHER children "x" and "y" never get objects or index
    // positions in the list.
    bool isSuitableType (const juce::ValueTree& node) const override { return node.hasType (item); }
    std::unique_ptr<Item> createObject (const juce::ValueTree& node) override { return std::make_unique<Item> (Item { node }); }
    juce::ValueTree nodeOf (const Item& object) const override { return object.node; }
    void objectAdded (Item&) override { ++added; }
    // The former index is kept so that the capped test can check which position each reported
    // removal had.
    void objectRemoved (std::unique_ptr<Item>&, int formerIndex) override
    {
        ++removed;
        removedIndexes.add (formerIndex);
    }
    void objectOrderChanged() override { ++reordered; }

    int added = 0, removed = 0, reordered = 0;
    juce::Array<int> removedIndexes;
};

// Makes an unparented node of the given type with its name property set.
juce::ValueTree child (const juce::Identifier& type, const char* text)
{
    juce::ValueTree node { type };
    node.setProperty (name, text, nullptr);
    return node;
}
} // namespace

// The parent starts as a, x, b, and the list should hold only a and b.
TEST (ValueTreeObjectList, FollowsAdditionsRemovalsAndReordersOfMatchingChildrenOnly)
{
    juce::ValueTree parent { "PARENT" };
    parent.appendChild (child (item, "a"), nullptr);
    parent.appendChild (child (other, "x"), nullptr);
    parent.appendChild (child (item, "b"), nullptr);

    ItemList list { parent };
    EXPECT_EQ (list.names(), juce::StringArray ({ "a", "b" }));
    EXPECT_EQ (list.added, 2);

    // Parent index 1 lies between a and x, but x has no object, so c lands at list index 1: a, c,
    // b.
    parent.addChild (child (item, "c"), 1, nullptr); // between a and x
    // A non-matching child at the front shifts every parent index but must change nothing in the
    // list.
    parent.addChild (child (other, "y"), 0, nullptr);
    EXPECT_EQ (list.names(), juce::StringArray ({ "a", "c", "b" }));

    const auto b = parent.getChildWithProperty (name, "b");
    // b is the third object (a, c, b), so its index is 2 by node lookup and by object lookup
    // alike.
    EXPECT_EQ (list.indexOfNode (b), 2);
    EXPECT_EQ (list.indexOf (list.findObjectFor (b)), 2);
    EXPECT_EQ (list.indexOfNode (parent.getChildWithProperty (name, "x")), -1);
    // A fresh ITEM node that is not a child of the parent has no object, even though its type
    // matches.
    EXPECT_EQ (list.findObjectFor (juce::ValueTree { item }), nullptr);

    parent.moveChild (parent.indexOf (b), 0, nullptr);
    EXPECT_EQ (list.names(), juce::StringArray ({ "b", "a", "c" }));
    // Only the move of a matching child counts as a reorder here.
    EXPECT_EQ (list.reordered, 1);

    parent.removeChild (parent.getChildWithProperty (name, "a"), nullptr);
    parent.removeChild (parent.getChildWithProperty (name, "y"), nullptr);
    EXPECT_EQ (list.names(), juce::StringArray ({ "b", "c" }));
    // Removing y, which has no object, leaves the removal count at 1.
    EXPECT_EQ (list.removed, 1);

    // Children of another node of the same type are not the list's.
    juce::ValueTree elsewhere { "PARENT" };
    // Appending to a different parent must not grow this list.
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
    // Removes b, the child at index 1, with an undoable action.
    parent.removeChild (1, &undo);
    EXPECT_EQ (list.names(), juce::StringArray ({ "a", "c" }));
    undo.undo();
    // Undo re-inserts b at index 1, and the list must put its object back in the middle, not at
    // the end.
    EXPECT_EQ (list.names(), juce::StringArray ({ "a", "b", "c" }));
}

TEST (ValueTreeObjectList, ACappedListHoldsObjectsForALeadingRunOfChildrenOnly)
{
    juce::ValueTree parent { "PARENT" };
    for (auto* text : { "a", "b", "c", "d" })
        parent.appendChild (child (item, text), nullptr);
    // A capacity of 3 with four children leaves d without an object.
    ItemList list { parent, ItemList::Following::additionsAndRemovals, 3 };
    EXPECT_EQ (list.names(), juce::StringArray ({ "a", "b", "c" }));

    auto named = [&] (const char* text) { return parent.getChildWithProperty (name, text); };
    struct Step
    {
        const char* what;
        std::function<void()> change;
        juce::StringArray expected;
    };
    // The steps run in order on one parent: x, a, b, c, d; then a, b, c, d; then b, c, d; then b,
    // c, d, e; and finally b, f, c, d, e. Only f, at index 1, falls inside the run of children
    // that have objects.
    const Step steps[] = {
        { "a child added to a full list gets no object", [&] { parent.addChild (child (item, "x"), 0, nullptr); }, { "a", "b", "c" } },
        { "removing a child without object changes nothing", [&] { parent.removeChild (named ("x"), nullptr); }, { "a", "b", "c" } },
        { "a removal frees room", [&] { parent.removeChild (named ("a"), nullptr); }, { "b", "c" } },
        { "the child behind the run is not given an object later", [] {}, { "b", "c" } },
        { "a child added behind a child without object gets none", [&] { parent.appendChild (child (item, "e"), nullptr); }, { "b", "c" } },
        { "a child added inside the run gets one", [&] { parent.addChild (child (item, "f"), 1, nullptr); }, { "b", "f", "c" } },
    };
    for (const auto& step : steps)
    {
        step.change();
        EXPECT_EQ (list.names(), step.expected) << step.what;
    }
    // The only reported removal is a, at former index 0; removing x, which never had an object,
    // reports nothing.
    EXPECT_EQ (list.removedIndexes, juce::Array<int> ({ 0 }));
}

TEST (ValueTreeObjectList, WhatAListFollowsAfterItIsBuilt)
{
    using Following = ItemList::Following;
    struct Row
    {
        Following following;
        juce::StringArray afterMove, afterAdd, afterRemove;
    };
    // With everything, the move reorders; with additionsAndRemovals, the move is ignored but c and
    // b still come and go; with nothing, the list stays as built.
    const Row rows[] = {
        { Following::everything, { "b", "a" }, { "b", "a", "c" }, { "a", "c" } },
        { Following::additionsAndRemovals, { "a", "b" }, { "a", "b", "c" }, { "a", "c" } },
        { Following::nothing, { "a", "b" }, { "a", "b" }, { "a", "b" } },
    };
    for (const auto& row : rows)
    {
        juce::ValueTree parent { "PARENT" };
        for (auto* text : { "a", "b" })
            parent.appendChild (child (item, text), nullptr);
        ItemList list { parent, row.following };

        // Moves b in front of a.
        parent.moveChild (1, 0, nullptr);
        EXPECT_EQ (list.names(), row.afterMove) << (int) row.following;
        parent.appendChild (child (item, "c"), nullptr);
        EXPECT_EQ (list.names(), row.afterAdd) << (int) row.following;
        parent.removeChild (parent.getChildWithProperty (name, "b"), nullptr);
        EXPECT_EQ (list.names(), row.afterRemove) << (int) row.following;
    }
}
