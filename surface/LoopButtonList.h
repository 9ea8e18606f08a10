// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/Pages.h"
#include "model/ScopedListener.h"

#include <juce_data_structures/juce_data_structures.h>

// Buttons on the loop page: button 1 switches to the track-sound page while a track is armed,
// the release of button 3 launches every requested clip and returns to page 0.
class LoopButtonList : private juce::ValueTree::Listener
{
public:
    LoopButtonList (juce::ValueTree trackList, juce::ValueTree buttonList);
    ~LoopButtonList() override;

    // The entry: the page's button colours, then listening to the buttons.
    void enter();
    void exit();
    bool isActive() const noexcept { return buttonListener.isListening(); }

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    bool anyTrackArmed() const;
    void updateTrackSoundButton();
    void launchRequestedClips();

    juce::ValueTree trackList;
    juce::CachedValue<Page> menuFromRemote;
    juce::ValueTree buttonListNode;
    RemoteButtonList buttons;
    ScopedListener trackListener { *this }, buttonListener { *this };

    JUCE_DECLARE_NON_COPYABLE (LoopButtonList)
};
