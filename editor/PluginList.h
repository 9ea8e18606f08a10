// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundCells.h"
#include "model/ValueTreeObjectList.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The scanned instrument plugins beside the sound matrix: a row of format buttons and a
// scrolling column of the selected format's plugins. A plugin's double-click adds a track that
// hosts it. Buttons write only their own node's `select`, without undo; the library's browser
// lists keep selections exclusive. Message thread only.

// A FORMAT ("AudioUnit" shows as "AU"). A click selects it; a selected format stays selected.
class FormatButton : public juce::TextButton, private juce::ValueTree::Listener
{
public:
    explicit FormatButton (juce::ValueTree format);
    ~FormatButton() override;

    juce::ValueTree getNode() const { return tree; }
    bool isSelected() const { return select.get(); }

    // The text a format's name shows as.
    static juce::String shownName (const juce::String& formatName);

private:
    void clicked (const juce::ModifierKeys& modifiers) override;
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

    juce::ValueTree tree;
    juce::CachedValue<juce::String> name;
    juce::CachedValue<bool> select;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FormatButton)
};

// A PLUGIN. A click selects or deselects it; a double-click (reported after the second release
// has toggled it) selects it and adds an armed track hosting it, one undo step, while there is
// room for a track.
class PluginButton : public juce::TextButton, private juce::ValueTree::Listener
{
public:
    PluginButton (juce::ValueTree plugin, juce::UndoManager& undoManager);
    ~PluginButton() override;

    juce::ValueTree getNode() const { return tree; }

    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    void clicked (const juce::ModifierKeys& modifiers) override;
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

    juce::ValueTree tree;
    juce::CachedValue<juce::String> name, format;
    juce::CachedValue<bool> select;
    juce::UndoManager& undoManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginButton)
};

// The format row and the plugin column of the FORMAT_LIST. Enabled only while a track can be
// added and the controller shows its keyboard page (a plugin chosen on the window would
// otherwise land under the controller's other page).
class PluginButtonList : public juce::Component, private juce::AsyncUpdater
{
public:
    PluginButtonList (juce::ValueTree formatList, juce::UndoManager& undoManager);
    ~PluginButtonList() override;

    void resized() override;
    void updateEnablement();

    int getNumFormats() const;
    FormatButton* getFormatButton (int format) const;
    PluginButton* getPluginButton (int format, int plugin) const;
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContent() noexcept { return content; }
    bool isLayoutPending() const noexcept { return isUpdatePending(); }

    static constexpr int sideMargin = 50, formatRowTop = 24, rowHeight = 30, pluginAreaTop = 84;
    static constexpr int formatButtonWidth = 50, pluginButtonWidth = 180;

private:
    class PluginButtons;
    struct FormatGroup;
    class FormatGroups;

    void handleAsyncUpdate() override { resized(); }

    juce::ValueTree tree;
    juce::UndoManager& undoManager;
    juce::ValueTree trackList;
    juce::Component content;
    juce::Viewport viewport;
    std::unique_ptr<FormatGroups> formats;
    TrackCount::Watch trackCount;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginButtonList)
};
