// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CellMenu.h"
#include "ChooserStartFolder.h"
#include "HexButton.h"
#include "MultiLineLabel.h"
#include "PluginWindow.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The first cell of a track's row on the loop page: the track's sound as its caption and its
// arm state as its colour. A left click arms or disarms the track; a right click opens the menu
// that shows the plugin's editor, saves the plugin's state as a preset, or deletes the track.
class TrackHex : public HexButton, private juce::ValueTree::Listener
{
public:
    TrackHex (juce::ValueTree track, juce::UndoManager& undoManager);
    ~TrackHex() override;

    juce::ValueTree getNode() const { return track; }

    void resized() override;

    enum MenuItem
    {
        showPluginEditorItem = 1,
        savePluginPresetItem = 2,
        deleteItem = 3
    };

    // What a menu choice does; public for the menu's callback.
    void menuItemChosen (int result);
    // The right-click menu as it opens now: "Show Plugin Editor" ticked while the window shows.
    juce::PopupMenu createMenu() const;

    // Writes the track's plugin state as a preset file (its type appended when the name lacks
    // it), replacing the file only once the whole preset is written.
    juce::Result writePluginPreset (const juce::File& file);

    // "Brenwick/Trelin/Presets" below the user's documents.
    static juce::File presetFolder();

    // Where "Save Plugin Preset" starts: a category folder of a bank folder below presetFolder(),
    // the track's preset's own when its sound came from a preset, else the plugin's in the bank
    // userBank.
    juce::File presetStartFolder() const;
    static inline const juce::String userBank { "User" };
    // The title of the message that a plugin without an editor of its own has none to show.
    static inline const juce::String noEditorTitle { "Show Plugin Editor" };

    PluginWindow* getPluginWindow() const noexcept { return pluginWindow.get(); }
    juce::FileChooser* getFileChooser() const noexcept { return fileChooser.get(); }
    const MultiLineLabel& getCaption() const noexcept { return caption; }
    bool isMenuOpen() const noexcept { return menu.isOpen(); }

private:
    void clicked (const juce::ModifierKeys&) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void updateCaption();
    void followPluginNode();
    void togglePluginWindow();
    void choosePresetFile();
    // Saves the preset there (nowhere if empty) and lets go of the chooser's start folder.
    void savePresetAndLetGoOfFolder (const juce::File& file);

    juce::ValueTree track;
    juce::CachedValue<bool> arm;
    juce::CachedValue<juce::String> presetName, pluginName;
    juce::CachedValue<juce::var> pluginNode;
    juce::UndoManager& undoManager;
    CellMenu menu;
    std::unique_ptr<PluginWindow> pluginWindow;
    std::unique_ptr<juce::FileChooser> fileChooser;
    // The chooser's start folder, made for it if missing, let go when the chooser ends: a cancel
    // or a preset saved elsewhere must not leave an empty category in the library.
    std::unique_ptr<ChooserStartFolder> chooserFolder;
    MultiLineLabel caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackHex)
};
