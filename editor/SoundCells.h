// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HexButton.h"
#include "MultiLineLabel.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

// The cells of the preset library: a bank, a category or a preset, captioned with its name and
// lit while its node is selected. Selecting writes only the cell's own node, without undo; the
// library's browser lists keep a selection exclusive. Message thread only.
class SoundCell : public HexButton, private juce::ValueTree::Listener
{
public:
    juce::ValueTree getNode() const { return tree; }
    bool isSelected() const { return select.get(); }

    void resized() override;

protected:
    explicit SoundCell (juce::ValueTree node);
    ~SoundCell() override;

    // The left button's click; other buttons do nothing.
    virtual void leftClicked();

    juce::ValueTree tree;
    juce::CachedValue<juce::String> name;
    juce::CachedValue<bool> select;

private:
    void clicked (const juce::ModifierKeys& modifiers) override;
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

    MultiLineLabel caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundCell)
};

// A BANK: a click selects or deselects it.
class BankHex : public SoundCell
{
public:
    explicit BankHex (juce::ValueTree bank) : SoundCell (std::move (bank)) {}
};

// A CATEGORY: a click selects or deselects it.
class CategoryHex : public SoundCell
{
public:
    explicit CategoryHex (juce::ValueTree category) : SoundCell (std::move (category)) {}
};

// What a preset cell knows of its PRESET.
class PresetCell : public SoundCell
{
protected:
    PresetCell (juce::ValueTree preset, juce::UndoManager& undoManager);

    // The TRACK_LIST of the project that holds the preset.
    juce::ValueTree trackList() const;

    // The preset's plugin state, copied.
    juce::MemoryBlock pluginState() const;

    juce::CachedValue<juce::String> category, bank, pluginName, pluginFormat;
    juce::UndoManager& undoManager;
};

// A PRESET on the sounds page: a click selects or deselects it; a double-click (which the
// framework reports after the second release has toggled it) selects it and adds a track that
// plays it, armed, as one undo step (not with eleven tracks).
class PresetHex : public PresetCell
{
public:
    PresetHex (juce::ValueTree preset, juce::UndoManager& undoManager);

    void mouseDoubleClick (const juce::MouseEvent&) override;
};

// A PRESET on the armed track's sound page: a click selects it and loads it into the first armed
// track, as one undo step.
class TrackPresetHex : public PresetCell
{
public:
    TrackPresetHex (juce::ValueTree preset, juce::UndoManager& undoManager);

private:
    void leftClicked() override;
};

// How many tracks a project holds at most; a sound is added as a track only below it.
namespace TrackCount
{
constexpr int maximum = 11;
bool roomForOneMore (const juce::ValueTree& trackList);

// Calls back whenever a TRACK is added to or removed from a TRACK_LIST.
class Watch : private juce::ValueTree::Listener
{
public:
    Watch (juce::ValueTree trackList, std::function<void()> onChange);
    ~Watch() override;

private:
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override;

    juce::ValueTree trackList;
    std::function<void()> onChange;

    JUCE_DECLARE_NON_COPYABLE (Watch)
};
} // namespace TrackCount
