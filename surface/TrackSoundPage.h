// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/ScopedListener.h"
#include "surface/PadBinding.h"
#include "surface/PadFlag.h"
#include "surface/RemotePage.h"
#include "surface/SoundPadList.h"
#include "surface/SubPageButtonList.h"

#include <juce_data_structures/juce_data_structures.h>

// A preset on the track-sound page: a press selects it and loads it into the first armed
// track, as one undo step.
class TrackPresetPad : public PadBinding
{
public:
    TrackPresetPad (juce::ValueTree preset, juce::UndoManager& undoManager);

private:
    juce::Colour padColour() override { return selected.colour(); }
    bool showsProperty (const juce::Identifier& property) const override { return selected.isShownProperty (property); }
    void padDownChanged (bool pressed) override;
    void loadIntoArmedTrack();

    juce::CachedValue<juce::String> name, category, bank, pluginName, pluginFormat;
    PadFlag selected;
    juce::UndoManager& undoManager;

    JUCE_DECLARE_NON_COPYABLE (TrackPresetPad)
};

// The sound page's layout with presets that load into the armed track.
class TrackSoundPadList : public SoundPadList
{
public:
    TrackSoundPadList (juce::ValueTree bankList, juce::UndoManager& undoManager, juce::ValueTree padList);
};

// Buttons 1 and 3 on the track-sound page: releasing button 1 returns to the loop page,
// releasing button 3 to the keyboard page (launching nothing).
class TrackSoundButtonList : public SubPageButtonList
{
public:
    TrackSoundButtonList (juce::ValueTree root, juce::ValueTree buttonList);
};

// The controller's track-sound page (page 4, from the loop page with button 1): the preset
// library on the pads, a preset press changes the armed track's sound. Message thread only.
class TrackSoundMenu : public RemotePage
{
public:
    explicit TrackSoundMenu (const RemotePageContext& context);

    void enter() override;
    void exit() override;

    TrackSoundButtonList& getButtonList() noexcept { return buttonList; }
    TrackSoundPadList& getPadList() noexcept { return padList; }

private:
    TrackSoundButtonList buttonList;
    TrackSoundPadList padList;

    JUCE_DECLARE_NON_COPYABLE (TrackSoundMenu)
};
