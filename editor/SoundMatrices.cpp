// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundMatrices.h"

#include "model/ModelIds.h"
#include "model/ValueTreeObjectList.h"

// A category's presets.
template <typename PresetCellType>
class SoundMatrix<PresetCellType>::PresetCells : public HexCellList<PresetCellType>
{
public:
    PresetCells (SoundMatrix& m, juce::ValueTree presetList)
        : HexCellList<PresetCellType> (m, std::move (presetList)), matrix (m)
    {
        // Any change to this list's cells asks the matrix to lay out again.
        this->onChange = [this] { matrix.cellsChanged(); };
        // Builds cells for the presets already in the list here rather than in the base's
        // constructor, where createCell would not yet reach this class's override.
        this->rebuildObjects();
    }

private:
    // Only PRESET children become cells; any other children in the list are passed over.
    bool isSuitableType (const juce::ValueTree& node) const override { return node.hasType (ModelIds::PRESET); }
    std::unique_ptr<PresetCellType> createCell (const juce::ValueTree& node) override
    {
        // Every preset cell shares the matrix's undo manager.
        return std::make_unique<PresetCellType> (node, matrix.undoManager);
    }

    SoundMatrix& matrix;
};

// A category's cell with its presets' cells.
template <typename PresetCellType>
struct SoundMatrix<PresetCellType>::CategoryGroup
{
    CategoryGroup (SoundMatrix& matrix, const juce::ValueTree& category)
        : cell (category), presets (matrix, category.getChildWithName (ModelIds::PRESET_LIST))
    {
        // The cell is added hidden; the matrix's layout decides when it is seen.
        matrix.addChildComponent (cell);
    }

    juce::ValueTree getNode() const { return cell.getNode(); }

    // Declared before presets, so the cell is built before them and destroyed after them.
    CategoryHex cell;
    PresetCells presets;
};

// Objects of the group lists below: made and deleted with their node, like the cells.
template <typename PresetCellType>
class SoundMatrix<PresetCellType>::CategoryGroups : public ValueTreeObjectList<CategoryGroup>
{
public:
    CategoryGroups (SoundMatrix& m, juce::ValueTree categoryList) : ValueTreeObjectList<CategoryGroup> (std::move (categoryList)), matrix (m)
    {
        // The groups are built here rather than in the base list, whose constructor could not
        // reach createObject's override.
        this->rebuildObjects();
    }
    // The groups are freed while this class is still whole, before its members and overrides go.
    ~CategoryGroups() override { this->freeObjects(); }

private:
    bool isSuitableType (const juce::ValueTree& node) const override { return node.hasType (ModelIds::CATEGORY); }
    std::unique_ptr<CategoryGroup> createObject (const juce::ValueTree& node) override
    {
        return std::make_unique<CategoryGroup> (matrix, node);
    }
    juce::ValueTree nodeOf (const CategoryGroup& group) const override { return group.getNode(); }
    // Any group added, removed or reordered asks the matrix for a new layout.
    void objectAdded (CategoryGroup&) override { matrix.cellsChanged(); }
    void objectRemoved (std::unique_ptr<CategoryGroup>&, int) override { matrix.cellsChanged(); }
    void objectOrderChanged() override { matrix.cellsChanged(); }

    SoundMatrix& matrix;
};

// A bank's cell together with its categories' groups.
template <typename PresetCellType>
struct SoundMatrix<PresetCellType>::BankGroup
{
    BankGroup (SoundMatrix& matrix, const juce::ValueTree& bank)
        : cell (bank), categories (matrix, bank.getChildWithName (ModelIds::CATEGORY_LIST))
    {
        matrix.addChildComponent (cell);
    }

    juce::ValueTree getNode() const { return cell.getNode(); }

    BankHex cell;
    CategoryGroups categories;
};

template <typename PresetCellType>
class SoundMatrix<PresetCellType>::BankGroups : public ValueTreeObjectList<BankGroup>
{
public:
    BankGroups (SoundMatrix& m, juce::ValueTree bankList) : ValueTreeObjectList<BankGroup> (std::move (bankList)), matrix (m)
    {
        // As with the categories, the groups are built and freed in this class so that its
        // overrides apply.
        this->rebuildObjects();
    }
    ~BankGroups() override { this->freeObjects(); }

private:
    bool isSuitableType (const juce::ValueTree& node) const override { return node.hasType (ModelIds::BANK); }
    std::unique_ptr<BankGroup> createObject (const juce::ValueTree& node) override { return std::make_unique<BankGroup> (matrix, node); }
    juce::ValueTree nodeOf (const BankGroup& group) const override { return group.getNode(); }
    void objectAdded (BankGroup&) override { matrix.cellsChanged(); }
    void objectRemoved (std::unique_ptr<BankGroup>&, int) override { matrix.cellsChanged(); }
    void objectOrderChanged() override { matrix.cellsChanged(); }

    SoundMatrix& matrix;
};

// ---------------------------------------------------------------------------------------------

template <typename PresetCellType>
SoundMatrix<PresetCellType>::SoundMatrix (juce::ValueTree bankList, juce::UndoManager& um)
    : tree (std::move (bankList)), undoManager (um), banksHolder (std::make_unique<BankGroups> (*this, tree)), banks (*banksHolder)
{
    tree.addListener (this);
    cancelPendingUpdate(); // the cells made just now are laid out with the matrix's first size
}

template <typename PresetCellType>
SoundMatrix<PresetCellType>::~SoundMatrix()
{
    // Stops hearing selection changes before the groups go.
    tree.removeListener (this);
    // The groups are freed first; any update asked for while they are freed is cancelled on the
    // next line, so handleAsyncUpdate never runs on a destroyed matrix.
    banksHolder.reset();
    cancelPendingUpdate();
}

template <typename PresetCellType>
int SoundMatrix<PresetCellType>::getNumBanks() const
{
    // Counts every bank, including those past maxBanks that are never shown.
    return banks.size();
}

template <typename PresetCellType>
BankHex* SoundMatrix<PresetCellType>::getBankCell (int b) const
{
    // A missing group at any level gives null.
    auto* group = banks[b];
    return group != nullptr ? &group->cell : nullptr;
}

template <typename PresetCellType>
CategoryHex* SoundMatrix<PresetCellType>::getCategoryCell (int b, int c) const
{
    auto* bank = banks[b];
    auto* group = bank != nullptr ? bank->categories[c] : nullptr;
    return group != nullptr ? &group->cell : nullptr;
}

template <typename PresetCellType>
PresetCellType* SoundMatrix<PresetCellType>::getPresetCell (int b, int c, int p) const
{
    auto* bank = banks[b];
    auto* group = bank != nullptr ? bank->categories[c] : nullptr;
    return group != nullptr ? group->presets[p] : nullptr;
}

template <typename PresetCellType>
void SoundMatrix<PresetCellType>::resized()
{
    ++layouts;
    // Everything is hidden first, so only what the placement below reaches is seen; cells of an
    // unselected bank or category, or cells past the grid, stay hidden.
    for (auto& bank : banks.getObjects())
    {
        bank->cell.setVisible (false);
        for (auto& category : bank->categories.getObjects())
        {
            category->cell.setVisible (false);
            category->presets.hideAll();
        }
    }

    int row = 0, col = 0;
    // Banks fill the grid from its first row; any bank past maxBanks stays hidden.
    for (int b = 0; b < juce::jmin (banks.size(), maxBanks); ++b)
        placeNextHexCell (banks[b]->cell, row, col);

    for (auto& bank : banks.getObjects())
    {
        if (! bank->cell.isSelected())
            continue;
        // A selected bank's categories start at their own row, from the first column.
        row = firstCategoryRow;
        col = 0;
        const auto& categories = bank->categories;
        for (int c = 0; c < juce::jmin (categories.size(), maxCategories); ++c)
            placeNextHexCell (categories[c]->cell, row, col);

        // row and col carry over from one selected category to the next, so their presets follow
        // one another in the grid.
        row = firstPresetRow;
        col = 0;
        for (auto& category : categories.getObjects())
        {
            if (! category->cell.isSelected())
                continue;
            // placeFrom hides what no longer fits: the grid ends after 28 presets.
            category->presets.placeFrom (row, col);
            // Once the grid's rows are used up, nothing more can be placed.
            if (row >= HexGeometry::rows)
                return;
        }
    }
}

template <typename PresetCellType>
void SoundMatrix<PresetCellType>::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // The matrix listens on the bank list and so hears every node beneath it; only a bank's or a
    // category's selection changes what is shown, and the matrix is laid out again at once.
    if (property == ModelIds::select && (node.hasType (ModelIds::BANK) || node.hasType (ModelIds::CATEGORY)))
        resized();
}

template <typename PresetCellType>
void SoundMatrix<PresetCellType>::handleAsyncUpdate()
{
    // A layout asked for earlier runs here.
    resized();
}

// The member definitions live in this file, so the two cell types in use are instantiated here.
template class SoundMatrix<PresetHex>;
template class SoundMatrix<TrackPresetHex>;

// ---------------------------------------------------------------------------------------------

SoundHexMatrix::SoundHexMatrix (juce::ValueTree bankList, juce::UndoManager& um)
    : SoundMatrix<PresetHex> (bankList, um),
      trackList (bankList.getRoot().getChildWithName (ModelIds::TRACK_LIST)),
      trackCount (trackList, [this] { updateEnablement(); })
{
    // Matches the track count at construction, before any change is heard.
    updateEnablement();
}

void SoundHexMatrix::updateEnablement()
{
    // The matrix takes input only while another track fits, or when the project has no TRACK_LIST;
    // trackCount calls back here on each TRACK added or removed.
    setEnabled (! trackList.isValid() || TrackCount::roomForOneMore (trackList));
    resized();
}
