// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/Modes.h"
#include "model/ScopedListener.h"

#include <juce_data_structures/juce_data_structures.h>

// Buttons 6 and 7 on the keyboard page shift the keyboard down and up by an octave while the
// keyboard plays the note layout; they are lit while a shift keeps every pad's note inside the
// MIDI range. In the drum block both are dark and do nothing.
class KeyboardButtonList : private juce::ValueTree::Listener
{
public:
    static constexpr int minOctave = 0, maxOctave = 6;

    KeyboardButtonList (juce::ValueTree keyboard, juce::UndoManager& undoManager, juce::ValueTree buttonList);
    ~KeyboardButtonList() override;

    void updateColours();
    void enter();
    void exit();
    bool isActive() const noexcept { return buttonListener.isListening(); }

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void buttonChanged (int index);

    juce::ValueTree keyboard;
    juce::CachedValue<int> octave, transpose;
    juce::CachedValue<KeyboardMode> mode;
    juce::UndoManager& undoManager;
    juce::ValueTree buttonListNode;
    RemoteButtonList buttons;
    NoteList notes;
    ScopedListener keyboardListener { *this }, buttonListener { *this };

    JUCE_DECLARE_NON_COPYABLE (KeyboardButtonList)
};
