// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

// Views of the sound library's browsing trees (banks, categories and presets; formats and
// plugins). They keep selection exclusive within each list and cascade a deselection down
// to everything below. All writes bypass undo. Message thread only.

// Sets `select` where it differs or is missing, without undo. Selection writes go through the
// node rather than a wrapper's cached value: a listener may destroy the wrapper (a rescan
// replaces every bank) while the write is still being delivered, and the cached value's
// property name would be destroyed with it.
void writeSelect (juce::ValueTree node, bool value);

class PresetList;
class CategoryList;
class PluginList;

struct Preset
{
    explicit Preset (juce::ValueTree node);

    juce::ValueTree tree;
    juce::CachedValue<juce::String> name, category, bank;
    juce::CachedValue<bool> select;
};

struct Plugin
{
    explicit Plugin (juce::ValueTree node);

    juce::ValueTree tree;
    juce::CachedValue<juce::String> name, format;
    juce::CachedValue<bool> select;
};

// A list that keeps one wrapper per child of its node, in child order, and makes `select`
// exclusive among the children.
template <typename Element>
class SelectableList : public juce::ValueTree::Listener
{
public:
    SelectableList (juce::ValueTree listNode, const juce::Identifier& elementType, bool followsChildren);
    ~SelectableList() override;

    std::vector<std::unique_ptr<Element>>& getElements() { return elements; }
    int size() const { return (int) elements.size(); }
    Element& operator[] (int index) { return *elements[(size_t) index]; }

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    juce::ValueTree tree;

private:
    // The wrapper of a child node; found by identity, because a listener that adds or removes
    // children while a change is being delivered makes indices differ between tree and vector.
    Element* find (const juce::ValueTree& node);

    const juce::Identifier elementType;
    const bool followsChildren;
    std::vector<std::unique_ptr<Element>> elements;
};

// A wrapper whose deselection deselects everything in its own child list.
template <typename ChildList>
struct ParentElement : public juce::ValueTree::Listener
{
    ParentElement (juce::ValueTree node, const juce::Identifier& childListType);
    ~ParentElement() override;

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

    juce::ValueTree tree;
    juce::CachedValue<juce::String> name;
    juce::CachedValue<bool> select;
    ChildList children;
};

class PresetList : public SelectableList<Preset>
{
public:
    explicit PresetList (juce::ValueTree node);
};

class PluginList : public SelectableList<Plugin>
{
public:
    explicit PluginList (juce::ValueTree node);
};

struct Category : public ParentElement<PresetList>
{
    explicit Category (juce::ValueTree node);
    PresetList& presetList = children;
};

class CategoryList : public SelectableList<Category>
{
public:
    explicit CategoryList (juce::ValueTree node);
};

struct Bank : public ParentElement<CategoryList>
{
    explicit Bank (juce::ValueTree node);
    CategoryList& categoryList = children;
};

struct Format : public ParentElement<PluginList>
{
    explicit Format (juce::ValueTree node);
    PluginList& pluginList = children;
};

class BankList : public SelectableList<Bank>
{
public:
    explicit BankList (juce::ValueTree node);
};

// Its two children (VST, VST3) never change, so it does not follow additions.
class FormatList : public SelectableList<Format>
{
public:
    explicit FormatList (juce::ValueTree node);
};
