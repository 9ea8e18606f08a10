// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/ScopedListener.h"
#include "surface/SoundPadCells.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

// The sound library on the pads: banks on the top row, the selected bank's categories on rows
// 2 to 4, the selected category's presets on rows 6 to 10. One cell per bank, category and
// preset, rebuilt wholesale and once, asynchronously, when the library's children change (a
// rescan adds many); a selection change lays the cells out again at once. Message thread only.
class SoundPadList : private juce::ValueTree::Listener,
                     private juce::AsyncUpdater
{
public:
    // Makes the cell of a PRESET.
    using PresetCellFactory = std::function<std::unique_ptr<PadBinding> (const juce::ValueTree&)>;

    SoundPadList (juce::ValueTree bankList, juce::ValueTree padList);
    SoundPadList (juce::ValueTree bankList, juce::ValueTree padList, PresetCellFactory makePresetCell);
    ~SoundPadList() override;

    static constexpr int maxBanks = 6;
    static constexpr int firstCategoryPad = 11, maxCategories = 17;
    static constexpr int firstPresetPad = 33, maxPresets = 28;

    void enter();
    void exit();
    bool isActive() const noexcept { return active; }
    // Builds every cell anew from the tree (the cells are left unbound).
    void rebuildPads();

    // Whether a rebuild is waiting for the message loop.
    bool isRebuildPending() const noexcept { return isUpdatePending(); }

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void handleAsyncUpdate() override;
    void blackOut (int from, int to);
    void clearCells();

    juce::ValueTree bankList;
    PresetCellFactory makePresetCell;
    std::vector<std::unique_ptr<BankPad>> bankPads;
    std::vector<std::vector<std::unique_ptr<CategoryPad>>> categoryPads;
    std::vector<std::vector<std::vector<std::unique_ptr<PadBinding>>>> presetPads;
    juce::ValueTree padListNode;
    RemotePadList pads;
    bool active = false;
    ScopedListener bankListListener { *this };

    JUCE_DECLARE_NON_COPYABLE (SoundPadList)
};
