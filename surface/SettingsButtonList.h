// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/Modes.h"
#include "model/Pages.h"
#include "model/ScopedListener.h"

#include <juce_data_structures/juce_data_structures.h>

// Buttons on the settings page: releasing 0 returns to the keyboard page, 6 and 7 transpose
// the keyboard by a semitone (carrying into the octave past 11), 10 switches the metronome.
class SettingsButtonList : private juce::ValueTree::Listener
{
public:
    static constexpr int maxTranspose = 11;

    SettingsButtonList (juce::ValueTree root, juce::UndoManager& undoManager);
    ~SettingsButtonList() override;

    void updateColours();
    void enter();
    void exit();
    bool isActive() const noexcept { return buttonListener.isListening(); }

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void buttonChanged (int index);
    void transpose (int direction);
    bool anyOtherMenuButtonHeld();

    juce::ValueTree keyboard;
    juce::CachedValue<int> octave, transposition;
    juce::CachedValue<Page> menuFromRemote;
    juce::CachedValue<KeyboardMode> mode;
    juce::CachedValue<bool> metronome;
    juce::UndoManager& undoManager;
    juce::ValueTree buttonListNode;
    RemoteButtonList buttons;
    NoteList notes;
    ScopedListener keyboardListener { *this }, buttonListener { *this };

    JUCE_DECLARE_NON_COPYABLE (SettingsButtonList)
};
