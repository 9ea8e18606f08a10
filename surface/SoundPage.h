// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/Pages.h"
#include "model/ModelDefaults.h"
#include "model/ScopedListener.h"
#include "surface/RemotePage.h"
#include "surface/SoundPadList.h"

#include <juce_data_structures/juce_data_structures.h>

// Button 1 on the sound page: its release adds a track playing the selected preset, as one
// undo step, and returns to the keyboard page.
class SoundButtonList : private juce::ValueTree::Listener
{
public:
    SoundButtonList (juce::ValueTree bankList, juce::UndoManager& undoManager, juce::ValueTree buttonList);
    ~SoundButtonList() override;

    // The entry: the page's button colours, then listening to the buttons.
    void enter();
    void exit();
    bool isActive() const noexcept { return buttonListener.isListening(); }

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void addTrackWithSelectedPreset();

    juce::ValueTree bankList;
    juce::ValueTree root;
    juce::CachedValue<Page> menuFromRemote;
    juce::UndoManager& undoManager;
    juce::ValueTree buttonListNode;
    RemoteButtonList buttons;
    ScopedListener buttonListener { *this };

    JUCE_DECLARE_NON_COPYABLE (SoundButtonList)
};

// The controller's sound page (page 2, shown while button 1 is held): the preset library on
// the pads; releasing button 1 adds a track with the selected preset. Message thread only.
class SoundMenu : public RemotePage
{
public:
    explicit SoundMenu (const RemotePageContext& context);

    void enter() override;
    void exit() override;

    SoundButtonList& getButtonList() noexcept { return buttonList; }
    SoundPadList& getPadList() noexcept { return padList; }

private:
    SoundButtonList buttonList;
    SoundPadList padList;

    JUCE_DECLARE_NON_COPYABLE (SoundMenu)
};

namespace SoundPage
{
// The project's tracks are bounded by the scenes' snapshot slots.
constexpr int maxTracks = ModelDefaults::numSnapshots;
// The BANK_LIST of a project's sound library (invalid when it has none).
juce::ValueTree bankListOf (const juce::ValueTree& root);
} // namespace SoundPage
