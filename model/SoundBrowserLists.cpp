// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundBrowserLists.h"

#include "ModelIds.h"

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
}

template <typename Element>
void SelectableList<Element>::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // A list also hears its grandchildren; only its own children's selection matters here.
    if (! node.hasType (elementType) || property != ModelIds::select || node.getParent() != tree)
        return;

    const auto index = tree.indexOf (node);
    if (! juce::isPositiveAndBelow (index, (int) elements.size()))
        return;

    auto& changed = *elements[(size_t) index];
    changed.select.forceUpdateOfCachedValue();
    if (! changed.select.get())
        return;

    for (size_t i = 0; i < elements.size(); ++i)
        if ((int) i != index)
            elements[i]->select = false;
}

template <typename Element>
void SelectableList<Element>::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (! followsChildren || parent != tree)
        return;
    const auto index = juce::jlimit (0, (int) elements.size(), tree.indexOf (child));
    elements.insert (elements.begin() + index, std::make_unique<Element> (child));
}

template <typename Element>
void SelectableList<Element>::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int index)
{
    if (! followsChildren || parent != tree || ! juce::isPositiveAndBelow (index, (int) elements.size()))
        return;
    elements.erase (elements.begin() + index);
}

template <typename ChildList>
ParentElement<ChildList>::ParentElement (juce::ValueTree node, const juce::Identifier& childListType)
    : tree (node), children (node.getChildWithName (childListType))
{
    name.referTo (tree, ModelIds::name, nullptr);
    select.referTo (tree, ModelIds::select, nullptr);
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
    if (select.get())
        return;

    for (auto& child : children.getElements())
        child->select = false;
}

PresetList::PresetList (juce::ValueTree node) : SelectableList (node, ModelIds::PRESET, true) {}
PluginList::PluginList (juce::ValueTree node) : SelectableList (node, ModelIds::PLUGIN, true) {}
CategoryList::CategoryList (juce::ValueTree node) : SelectableList (node, ModelIds::CATEGORY, true) {}
BankList::BankList (juce::ValueTree node) : SelectableList (node, ModelIds::BANK, true) {}
FormatList::FormatList (juce::ValueTree node) : SelectableList (node, ModelIds::FORMAT, false) {}

Category::Category (juce::ValueTree node) : ParentElement (node, ModelIds::PRESET_LIST) {}
Bank::Bank (juce::ValueTree node) : ParentElement (node, ModelIds::CATEGORY_LIST) {}
Format::Format (juce::ValueTree node) : ParentElement (node, ModelIds::PLUGIN_LIST) {}

template class SelectableList<Preset>;
template class SelectableList<Plugin>;
template class SelectableList<Category>;
template class SelectableList<Bank>;
template class SelectableList<Format>;
template struct ParentElement<PresetList>;
template struct ParentElement<CategoryList>;
template struct ParentElement<PluginList>;
