// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HexTab.h"
#include "PluginList.h"
#include "SoundMatrices.h"

// The sounds page: the preset library's matrix on the grid and the plugin list left of it.
class SoundTab : public HexTab, private juce::ValueTree::Listener
{
public:
    SoundTab (juce::ValueTree root, juce::UndoManager& undoManager);
    ~SoundTab() override;

    void resized() override;

    SoundHexMatrix& getMatrix() noexcept { return matrix; }
    PluginButtonList& getPluginList() noexcept { return pluginList; }

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

    juce::ValueTree tree;
    SoundHexMatrix matrix;
    PluginButtonList pluginList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundTab)
};
