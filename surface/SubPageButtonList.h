// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/Pages.h"
#include "model/ScopedListener.h"

#include <juce_data_structures/juce_data_structures.h>

// The buttons of a page opened from another page: two buttons lit, every other one black;
// releasing either of them leaves for its page (launching nothing). Message thread only.
class SubPageButtonList : private juce::ValueTree::Listener
{
public:
    struct Exit
    {
        int button;
        juce::Colour colour;
        Page page;
    };

    SubPageButtonList (juce::ValueTree root, juce::ValueTree buttonList, Exit first, Exit second);
    ~SubPageButtonList() override;

    void enter();
    void exit();
    bool isActive() const noexcept { return buttonListener.isListening(); }

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

    juce::ValueTree root;
    juce::CachedValue<Page> menuFromRemote;
    juce::ValueTree buttonListNode;
    RemoteButtonList buttons;
    const Exit exits[2];
    ScopedListener buttonListener { *this };

    JUCE_DECLARE_NON_COPYABLE (SubPageButtonList)
};
