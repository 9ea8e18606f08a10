// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/RemotePage.h"
#include "surface/SettingsBlink.h"
#include "surface/SettingsButtonList.h"
#include "surface/SettingsKnobList.h"
#include "surface/SettingsPadList.h"
#include "surface/SettingsSlider.h"

// The settings page (page 1, shown while button 0 is held): tempo, root, scale and luminosity
// on the knobs, transposition on buttons 6 and 7, the metronome on button 10, the
// arpeggiator mode on the slider, the keyboard's note colours on the pads.
class SettingsMenu : public RemotePage
{
public:
    explicit SettingsMenu (const RemotePageContext& context);

    void enter() override;
    // Also turns the slider zones black.
    void exit() override;

    SettingsButtonList& getButtonList() noexcept { return buttonList; }
    SettingsKnobList& getKnobList() noexcept { return knobList; }
    SettingsSlider& getSlider() noexcept { return slider; }
    SettingsPadList& getPadList() noexcept { return padList; }
    SettingsBlink& getBlink() noexcept { return blink; }

private:
    RemoteButtonList buttons;
    SettingsButtonList buttonList;
    SettingsKnobList knobList;
    SettingsSlider slider;
    SettingsPadList padList;
    SettingsBlink blink;

    JUCE_DECLARE_NON_COPYABLE (SettingsMenu)
};
