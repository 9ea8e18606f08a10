// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ButtonLookAndFeels.h"
#include "DrawableButton.h"

// The circular record toggle: a left click starts and stops recording, a right click opens the
// menu of the global recording quantization. Mirrors PLAYHEAD record; never toggles itself.
class RecordButton : public DrawableButton,
                     private juce::ValueTree::Listener
{
public:
    RecordButton (juce::ValueTree playhead, juce::UndoManager* undoManager);
    ~RecordButton() override;

    // The quantization menu's items: id, text and the grid index written.
    struct MenuItem
    {
        int id;
        const char* text;
        int grid;
    };
    static const std::array<MenuItem, 6> menuItems;

    // The menu as the right click shows it, the current quantization ticked.
    juce::PopupMenu createMenu();
    void menuItemChosen (int id);

private:
    void clicked (const juce::ModifierKeys& modifiers) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    juce::ValueTree playhead;
    juce::CachedValue<bool> record;
    juce::ValueTree trackList;
    juce::CachedValue<int> quantization;
    juce::UndoManager* undoManager;
    PopupMenuLookAndFeel popupMenuLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordButton)
};
