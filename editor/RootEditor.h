// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ControlFocus.h"
#include "HexMatrix.h"
#include "HexTab.h"
#include "LoopMacroBar.h"
#include "LoopTab.h"
#include "MacroBars.h"
#include "MeterRepaintTicker.h"
#include "PageWatch.h"
#include "RingTicker.h"
#include "SceneTab.h"
#include "SettingsTab.h"
#include "SliderBar.h"
#include "SoundTab.h"
#include "TabBar.h"
#include "Toolbar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class ChoreTimer;
class ProjectHost;
class SoundList;

// The content of the main window for one project, laid out at the editor's logical size
// (the main component scales it). Shows the page that ROOT menu names and the macro bar of the
// controller's page (menuFromRemote); the bars take input only while both are on one page.
// Recording brings the editor to page 0 and locks the tab bar.
class RootEditor : public juce::Component,
                   private juce::ValueTree::Listener,
                   private juce::FocusChangeListener
{
public:
    // host: the application, which switches projects and shows what went wrong; chores: the
    // project's timer, which runs everything of the editor that moves on its own.
    RootEditor (juce::ValueTree root, juce::UndoManager& undoManager, juce::AudioDeviceManager& deviceManager,
                SoundList& soundList, ProjectHost& host, ChoreTimer& chores);
    ~RootEditor() override;

    void resized() override;
    void parentHierarchyChanged() override;
    void focusOfChildComponentChanged (FocusChangeType) override;

    Toolbar& getToolbar() noexcept { return toolbar; }
    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }
    TabBar& getTabBar() noexcept { return tabBar; }
    SettingsTab& getSettingsTab() noexcept { return settingsTab; }
    SoundTab& getSoundTab() noexcept { return soundTab; }
    LoopTab& getLoopTab() noexcept { return loopTab; }
    SceneTab& getSceneTab() noexcept { return sceneTab; }
    MacroBar& getMacroBarBackground() noexcept { return macroBarBackground; }
    KeyboardMacroBar& getKeyboardMacroBar() noexcept { return keyboardMacroBar; }
    SettingsMacroBar& getSettingsMacroBar() noexcept { return settingsMacroBar; }
    LoopMacroBar& getLoopMacroBar() noexcept { return loopMacroBar; }
    SliderBar& getSliderBar() noexcept { return sliderBar; }
    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    MeterRepaintTicker& getMeterTicker() noexcept { return meterTicker; }
    RingTicker& getRingTicker() noexcept { return rings; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void globalFocusChanged (juce::Component* focused) override;
    void updatePageVisibility();
    // Moves the command manager's key listener to the component (none: removes it).
    void hearKeysAt (juce::Component* c);
    std::array<juce::Component*, 4> pages() noexcept;

    juce::ValueTree root;
    PageWatch pageWatch;
    juce::ValueTree playhead;
    juce::CachedValue<bool> record;
    // Shared by every level meter the editor shows.
    MeterRepaintTicker meterTicker;
    // Shared by every progress ring of the clip and scene cells.
    RingTicker rings;
    Toolbar toolbar;
    SettingsTab settingsTab;
    SoundTab soundTab;
    LoopTab loopTab;
    SceneTab sceneTab;
    TabBar tabBar;
    MacroBar macroBarBackground;
    KeyboardMacroBar keyboardMacroBar;
    SettingsMacroBar settingsMacroBar;
    LoopMacroBar loopMacroBar;
    SliderBar sliderBar;
    juce::ApplicationCommandManager commandManager;
    // Where the command manager's key listener sits: the editor's top-level component.
    juce::Component::SafePointer<juce::Component> keysHeardBy;
    juce::Label versionLabel;
    // Return clicks a focused control: only Tab leaves the focus on one.
    ControlFocus controlFocus { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RootEditor)
};
