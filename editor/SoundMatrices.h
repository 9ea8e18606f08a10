// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HexCellList.h"
#include "HexMatrix.h"
#include "SoundCells.h"

#include <juce_events/juce_events.h>

// The preset library on the grid: the banks on the top row, the selected bank's categories from
// row 2 (at most 17), the selected category's presets from row 6 (at most 28). Each level is a
// cell list on its model list, so a cell is made and deleted with its node; the layout follows
// a burst of additions or removals (a rescan of the preset folders) once, asynchronously, and a
// selection of a bank or category at once. Message thread only.
template <typename PresetCellType>
class SoundMatrix : public HexMatrix, private juce::ValueTree::Listener, private juce::AsyncUpdater
{
public:
    SoundMatrix (juce::ValueTree bankList, juce::UndoManager& undoManager);
    ~SoundMatrix() override;

    void resized() override;

    // The cells, for views and tests: banks in order, a bank's categories, a category's presets.
    int getNumBanks() const;
    BankHex* getBankCell (int bank) const;
    CategoryHex* getCategoryCell (int bank, int category) const;
    PresetCellType* getPresetCell (int bank, int category, int preset) const;

    // How many times the cells were laid out, for tests of a burst.
    int getNumLayouts() const noexcept { return layouts; }
    bool isLayoutPending() const noexcept { return isUpdatePending(); }

    static constexpr int maxBanks = 6, maxCategories = 17, maxPresets = 28;
    static constexpr int firstCategoryRow = 2, firstPresetRow = 6;

private:
    class PresetCells;
    struct CategoryGroup;
    class CategoryGroups;
    struct BankGroup;
    class BankGroups;

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void handleAsyncUpdate() override;
    void cellsChanged() { triggerAsyncUpdate(); }

    juce::ValueTree tree;
    juce::UndoManager& undoManager;
    std::unique_ptr<BankGroups> banksHolder;
    BankGroups& banks;
    int layouts = 0;

    JUCE_DECLARE_NON_COPYABLE (SoundMatrix)
};

// On the sounds page: a preset's double-click adds a track. Disabled while the project holds
// the most tracks it can.
class SoundHexMatrix : public SoundMatrix<PresetHex>
{
public:
    SoundHexMatrix (juce::ValueTree bankList, juce::UndoManager& undoManager);

    void updateEnablement();

private:
    juce::ValueTree trackList;
    TrackCount::Watch trackCount;
};

// On the armed track's sound page: a preset's click loads it into the armed track.
using TrackSoundHexMatrix = SoundMatrix<TrackPresetHex>;
