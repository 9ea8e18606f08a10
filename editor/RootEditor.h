// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HexMatrix.h"
#include "HexTab.h"
#include "LoopMacroBar.h"
#include "LoopTab.h"
#include "MeterRepaintTicker.h"
#include "RingTicker.h"
#include "SceneTab.h"
#include "Toolbar.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ChoreTimer;

// The content of the main window for one project, laid out at the editor's logical size
// (the main component scales it). Shows the page that ROOT menu names and the macro bar of the
// controller's page (menuFromRemote); the bars take input only while both are on one page.
// Recording brings the editor to page 0 and locks the tab bar.
class RootEditor : public juce::Component,
                   private juce::ValueTree::Listener,
                   private juce::FocusChangeListener
{
public:
    // chores: the project's timer, which runs everything of the editor that moves on its own.
    RootEditor (juce::ValueTree root, juce::UndoManager& undoManager, ChoreTimer& chores);
    ~RootEditor() override;

    void resized() override;
    void parentHierarchyChanged() override;

    // A page shown as its empty hexagon grid.
    class PageFrame : public HexTab
    {
    public:
        PageFrame();
        void resized() override;
        HexMatrix matrix;
    };

    Toolbar& getToolbar() noexcept { return toolbar; }
    juce::Component& getTabBar() noexcept { return tabBar; }
    PageFrame& getSettingsTab() noexcept { return settingsTab; }
    PageFrame& getSoundTab() noexcept { return soundTab; }
    LoopTab& getLoopTab() noexcept { return loopTab; }
    SceneTab& getSceneTab() noexcept { return sceneTab; }
    juce::Component& getMacroBarBackground() noexcept { return macroBarBackground; }
    juce::Component& getKeyboardMacroBar() noexcept { return keyboardMacroBar; }
    juce::Component& getSettingsMacroBar() noexcept { return settingsMacroBar; }
    LoopMacroBar& getLoopMacroBar() noexcept { return loopMacroBar; }
    juce::Component& getSliderBar() noexcept { return sliderBar; }
    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    MeterRepaintTicker& getMeterTicker() noexcept { return meterTicker; }
    RingTicker& getRingTicker() noexcept { return rings; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void globalFocusChanged (juce::Component* focused) override;
    void updatePageVisibility();

    juce::ValueTree root;
    juce::CachedValue<int> menu, menuFromRemote;
    juce::ValueTree playhead;
    juce::CachedValue<bool> record;
    // Shared by every level meter the editor shows.
    MeterRepaintTicker meterTicker;
    // Shared by every progress ring of the clip and scene cells.
    RingTicker rings;
    Toolbar toolbar;
    PageFrame settingsTab, soundTab;
    LoopTab loopTab;
    SceneTab sceneTab;
    juce::Component tabBar;
    juce::Component macroBarBackground, keyboardMacroBar, settingsMacroBar;
    LoopMacroBar loopMacroBar;
    juce::Component sliderBar;
    juce::ApplicationCommandManager commandManager;
    juce::Label versionLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RootEditor)
};
