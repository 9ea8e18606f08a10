// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

// One object per matching child of a node, kept in step with that node's children on the
// message thread: an object is created for every child added, deleted when its child goes, and
// the objects stay in the children's order; a list may follow less and hold fewer objects
// (Following, capacity). A concrete list says which children it wants and how an object is
// made; the hooks let a list publish its objects elsewhere (the engine's lists hand them to
// the audio thread) after each change.
//
// Call rebuildObjects() from the concrete list's constructor (the virtual hooks are not yet in
// place in this base's constructor) and freeObjects() from its destructor.
template <typename ObjectType>
class ValueTreeObjectList : public juce::ValueTree::Listener
{
public:
    // What a list follows once its objects are made.
    enum class Following
    {
        // Additions, removals and reorders.
        everything,
        // Additions and removals. A reorder leaves every object where it is: for objects that
        // stand for a position among the children rather than for a node wherever it goes.
        additionsAndRemovals,
        // Nothing: the objects stay as they were made, whatever happens to the children later.
        // The list never changes, so any thread may read it once it is built.
        nothing
    };

    static constexpr int unlimited = std::numeric_limits<int>::max();

    // capacity: at most this many objects, for the first matching children. A child that
    // arrives while the list is full, or behind a child that has no object, gets none, and a
    // child without object is not given one later; so, while the children keep their order,
    // the objects stand for a leading run of them.
    explicit ValueTreeObjectList (juce::ValueTree parentNode, Following whatToFollow = Following::everything, int capacity = unlimited)
        : parent (std::move (parentNode)), following (whatToFollow), maxObjects (capacity)
    {
        jassert (maxObjects >= 0);
        if (following != Following::nothing)
            parent.addListener (this);
    }

    ~ValueTreeObjectList() override
    {
        // A concrete list must free its objects while its overrides still exist.
        jassert (objects.empty());
        parent.removeListener (this);
    }

    // Message thread; any thread for a list that follows nothing.
    const std::vector<std::unique_ptr<ObjectType>>& getObjects() const noexcept { return objects; }
    int size() const noexcept { return (int) objects.size(); }
    ObjectType* operator[] (int index) const noexcept
    {
        return juce::isPositiveAndBelow (index, size()) ? objects[(size_t) index].get() : nullptr;
    }

    // The object bound to a child node, or nullptr.
    ObjectType* findObjectFor (const juce::ValueTree& node) const noexcept
    {
        for (auto& object : objects)
            if (nodeOf (*object) == node)
                return object.get();
        return nullptr;
    }

    // The index of an object among the list's objects (children of the matching type), or -1.
    int indexOf (const ObjectType* object) const noexcept
    {
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i].get() == object)
                return (int) i;
        return -1;
    }

    // A node's index among the parent's matching children, or -1 if it is not one of them.
    int indexOfNode (const juce::ValueTree& node) const
    {
        int index = 0;
        for (const auto& child : parent)
        {
            if (! isSuitableType (child))
                continue;
            if (child == node)
                return index;
            ++index;
        }
        return -1;
    }

protected:
    // Which children get an object.
    virtual bool isSuitableType (const juce::ValueTree& node) const = 0;
    // Makes the object for a child.
    virtual std::unique_ptr<ObjectType> createObject (const juce::ValueTree& node) = 0;
    // The node an object stands for.
    virtual juce::ValueTree nodeOf (const ObjectType& object) const = 0;

    // Hooks, called after the change has been made to the objects.
    virtual void objectAdded (ObjectType&) {}
    // Called with the object still alive and the index it had; it is deleted when this returns
    // unless the list took it (a list that must retire objects later moves it out of `object`).
    virtual void objectRemoved (std::unique_ptr<ObjectType>& object, int formerIndex) { juce::ignoreUnused (object, formerIndex); }
    virtual void objectOrderChanged() {}

    // Makes the objects for the children that exist now.
    void rebuildObjects()
    {
        jassert (objects.empty());
        for (const auto& child : parent)
            if (isSuitableType (child) && size() < maxObjects)
                objects.push_back (createObject (child));
        for (auto& object : objects)
            objectAdded (*object);
    }

    // Deletes every object, last first, through objectRemoved.
    void freeObjects()
    {
        while (! objects.empty())
        {
            auto object = std::move (objects.back());
            objects.pop_back();
            objectRemoved (object, size());
        }
    }

    juce::ValueTree parent;

    void valueTreeChildAdded (juce::ValueTree& node, juce::ValueTree& child) override
    {
        if (node != parent || following == Following::nothing || ! isSuitableType (child))
            return;
        const int index = indexOfNode (child);
        if (size() >= maxObjects || ! juce::isPositiveAndNotGreaterThan (index, size()))
            return;
        auto& object = *objects.insert (objects.begin() + index, createObject (child));
        objectAdded (*object);
    }

    void valueTreeChildRemoved (juce::ValueTree& node, juce::ValueTree& child, int) override
    {
        if (node != parent || following == Following::nothing)
            return;
        for (auto it = objects.begin(); it != objects.end(); ++it)
        {
            if (nodeOf (**it) == child)
            {
                const int index = (int) std::distance (objects.begin(), it);
                auto object = std::move (*it);
                objects.erase (it);
                objectRemoved (object, index);
                return;
            }
        }
    }

    void valueTreeChildOrderChanged (juce::ValueTree& node, int, int) override
    {
        if (node != parent || following != Following::everything)
            return;
        std::stable_sort (objects.begin(), objects.end(), [this] (const auto& a, const auto& b) {
            return parent.indexOf (nodeOf (*a)) < parent.indexOf (nodeOf (*b));
        });
        objectOrderChanged();
    }

    void valueTreeRedirected (juce::ValueTree&) override { jassertfalse; }

private:
    const Following following;
    const int maxObjects;
    std::vector<std::unique_ptr<ObjectType>> objects;

    JUCE_DECLARE_NON_COPYABLE (ValueTreeObjectList)
};
