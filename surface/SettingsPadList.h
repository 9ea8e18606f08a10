// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/ScopedListener.h"

#include <juce_data_structures/juce_data_structures.h>

// The settings page's pads mirror the keyboard's note colours, laid out as on the keyboard
// page. Their presses do nothing.
class SettingsPadList : private juce::ValueTree::Listener
{
public:
    explicit SettingsPadList (juce::ValueTree root);
    ~SettingsPadList() override;

    // Copies every note's colour to its pad, then follows the notes.
    void enter();
    void exit();
    bool isActive() const noexcept { return noteListener.isListening(); }

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void copyColour (int note);

    RemotePadList pads;
    juce::ValueTree noteListNode;
    NoteList notes;
    ScopedListener noteListener { *this };

    JUCE_DECLARE_NON_COPYABLE (SettingsPadList)
};
