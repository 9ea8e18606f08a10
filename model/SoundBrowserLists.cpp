// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundBrowserLists.h"

#include "ModelIds.h"

#include <algorithm>

// Each cached value follows one property of this wrapper's own tree handle and writes without
// undo.
Preset::Preset (juce::ValueTree node) : tree (node)
{
    name.referTo (tree, ModelIds::name, nullptr);
    category.referTo (tree, ModelIds::category, nullptr);
    bank.referTo (tree, ModelIds::bank, nullptr);
    select.referTo (tree, ModelIds::select, nullptr);
}

Plugin::Plugin (juce::ValueTree node) : tree (node)
{
    name.referTo (tree, ModelIds::name, nullptr);
    format.referTo (tree, ModelIds::format, nullptr);
    select.referTo (tree, ModelIds::select, nullptr);
}

// Writing only on a difference or a missing property means that selecting an already selected node
// sends no change message, so it starts no second cascade.
void writeSelect (juce::ValueTree node, bool value)
{
    if (! node.hasProperty (ModelIds::select) || (bool) node[ModelIds::select] != value)
        node.setProperty (ModelIds::select, value, nullptr);
}

// The existing children are wrapped once, in order, whatever followsChildren is; that flag only
// governs later additions and removals.
template <typename Element>
SelectableList<Element>::SelectableList (juce::ValueTree listNode, const juce::Identifier& type, bool follows)
    : tree (listNode), elementType (type), followsChildren (follows)
{
    for (const auto& child : tree)
        elements.push_back (std::make_unique<Element> (child));
    tree.addListener (this);
}

template <typename Element>
SelectableList<Element>::~SelectableList()
{
    tree.removeListener (this);
    for (auto& element : elements)
        element.reset();
}

template <typename Element>
Element* SelectableList<Element>::find (const juce::ValueTree& node)
{
    // Tries the node's index first, which matches whenever the vector and the tree are in step,
    // then falls back to a linear search by identity; returns null when the node has no wrapper.
    const auto index = tree.indexOf (node);
    if (juce::isPositiveAndBelow (index, (int) elements.size()) && elements[(size_t) index]->tree == node)
        return elements[(size_t) index].get();

    for (auto& element : elements)
        if (element->tree == node)
            return element.get();
    return nullptr;
}

template <typename Element>
void SelectableList<Element>::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // A list also hears its grandchildren; only its own children's selection matters here.
    if (! node.hasType (elementType) || property != ModelIds::select || node.getParent() != tree)
        return;

    // Listener order is not fixed, so the wrapper's cached value may not have heard it yet.
    auto* changed = find (node);
    if (changed != nullptr)
        changed->select.forceUpdateOfCachedValue();
    // Only a selection goes on to the siblings; a deselection leaves them as they are. A node
    // without a wrapper is judged by its own property.
    if (! (changed != nullptr ? changed->select.get() : (bool) node[ModelIds::select]))
        return;

    // Each write may make listeners change the children or destroy this list, so the loop
    // holds its own handles and compares nodes rather than indices.
    const auto listNode = tree;
    const auto selectedNode = node;
    // Every sibling except the newly selected node is cleared, which keeps at most one child
    // selected per list.
    for (int i = 0; i < listNode.getNumChildren(); ++i)
        if (const auto sibling = listNode.getChild (i); sibling != selectedNode)
            writeSelect (sibling, false);
}

template <typename Element>
void SelectableList<Element>::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // Ignores grandchildren, lists that do not follow their children, and a child that already has
    // a wrapper, so a repeated notice never adds a second wrapper.
    if (! followsChildren || parent != tree || find (child) != nullptr)
        return;

    // Insert before the wrapper of the next child that has one; when the vector is in step
    // with the tree that is the child's own index.
    auto position = elements.end();
    // Example: the tree holds A, B, C with wrappers for A and C only; when B is added at index 1,
    // the search starts at index 2, finds C's wrapper and inserts B before it. If no later child
    // has a wrapper, B goes at the end.
    for (int i = tree.indexOf (child) + 1; i < tree.getNumChildren() && position == elements.end(); ++i)
    {
        const auto next = tree.getChild (i);
        position = std::find_if (elements.begin(), elements.end(), [&] (const auto& e) { return e->tree == next; });
    }
    elements.insert (position, std::make_unique<Element> (child));
}

template <typename Element>
void SelectableList<Element>::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    if (! followsChildren || parent != tree)
        return;

    // The reported index is tried first, then a search by identity; a child with no wrapper is
    // ignored.
    auto position = juce::isPositiveAndBelow (index, (int) elements.size()) && elements[(size_t) index]->tree == child
                        ? elements.begin() + index
                        : std::find_if (elements.begin(), elements.end(), [&] (const auto& e) { return e->tree == child; });
    if (position == elements.end())
        return;

    // Out of the vector before it is destroyed, so the list is consistent meanwhile.
    auto removed = std::move (*position);
    elements.erase (position);
    removed.reset();
}

template <typename ChildList>
ParentElement<ChildList>::ParentElement (juce::ValueTree node, const juce::Identifier& childListType)
    : tree (node), children (node.getChildWithName (childListType))
{
    name.referTo (tree, ModelIds::name, nullptr);
    select.referTo (tree, ModelIds::select, nullptr);
    // Listens to its own node so that it hears changes to its own select property.
    tree.addListener (this);
}

template <typename ChildList>
ParentElement<ChildList>::~ParentElement()
{
    tree.removeListener (this);
}

template <typename ChildList>
void ParentElement<ChildList>::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node != tree || property != ModelIds::select)
        return;

    select.forceUpdateOfCachedValue();
    // Selecting the element changes nothing below it. Example: deselecting a bank clears each of
    // its categories, and each category, being a ParentElement itself, hears that and then clears
    // its own presets.
    if (select.get())
        return;

    // A listener of these writes may destroy this wrapper: the loop keeps its own handle.
    const auto childListNode = children.tree;
    // Reads the child count again on each step, because a cascading write may change the children.
    for (int i = 0; i < childListNode.getNumChildren(); ++i)
        writeSelect (childListNode.getChild (i), false);
}

PresetList::PresetList (juce::ValueTree node) : SelectableList (node, ModelIds::PRESET, true) {}
PluginList::PluginList (juce::ValueTree node) : SelectableList (node, ModelIds::PLUGIN, true) {}
CategoryList::CategoryList (juce::ValueTree node) : SelectableList (node, ModelIds::CATEGORY, true) {}
BankList::BankList (juce::ValueTree node) : SelectableList (node, ModelIds::BANK, true) {}
FormatList::FormatList (juce::ValueTree node) : SelectableList (node, ModelIds::FORMAT, false) {}

Category::Category (juce::ValueTree node) : ParentElement (node, ModelIds::PRESET_LIST) {}
Bank::Bank (juce::ValueTree node) : ParentElement (node, ModelIds::CATEGORY_LIST) {}
Format::Format (juce::ValueTree node) : ParentElement (node, ModelIds::PLUGIN_LIST) {}

// The template members are defined only in this file, so each element type used must be
// instantiated here for other files to link against.
template class SelectableList<Preset>;
template class SelectableList<Plugin>;
template class SelectableList<Category>;
template class SelectableList<Bank>;
template class SelectableList<Format>;
template struct ParentElement<PresetList>;
template struct ParentElement<CategoryList>;
template struct ParentElement<PluginList>;
