// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HexGeometry.h"
#include "HexMatrix.h"
#include "model/ValueTreeObjectList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The cells of a matrix that stand for the children of one model list: one cell per matching
// child, made and deleted with it and kept in its order (on the shared object list), each a
// hidden child of the matrix until the matrix places it. After every addition, removal or
// reorder the list calls onChange, where the matrix lays its cells out again; placeFrom() is
// the layout most matrices need, the cells in order from a grid position. A matrix is then a
// cell class and a list that says which children it wants and how a cell is made.
//
// Cell is a juce::Component with `juce::ValueTree getNode() const`. A concrete list calls
// rebuildObjects() at the end of its constructor. Message thread only.
template <typename Cell>
class HexCellList : public ValueTreeObjectList<Cell>
{
public:
    using Following = typename ValueTreeObjectList<Cell>::Following;

    HexCellList (juce::Component& cellParent, juce::ValueTree listNode, Following whatToFollow = Following::everything,
                 int capacity = HexGeometry::cells)
        : ValueTreeObjectList<Cell> (std::move (listNode), whatToFollow, capacity), matrix (cellParent)
    {
    }

    ~HexCellList() override
    {
        onChange = nullptr; // the matrix is going too: nothing to lay out
        this->freeObjects();
    }

    // The matrix's layout, after the cells changed.
    std::function<void()> onChange;

    void hideAll()
    {
        for (auto& cell : this->getObjects())
            cell->setVisible (false);
    }

    // Places the cells in order from (row, col) in reading order, at most `limit` of them, and
    // stops at the end of the grid; the cells not placed are hidden. Leaves (row, col) at the
    // next free position and returns how many cells it placed.
    int placeFrom (int& row, int& col, int limit = HexGeometry::cells)
    {
        int placed = 0;
        for (auto& cell : this->getObjects())
        {
            if (placed < limit && row < HexGeometry::rows)
            {
                HexMatrix::placeNextHexCell (*cell, row, col);
                ++placed;
            }
            else
            {
                cell->setVisible (false);
            }
        }
        return placed;
    }

protected:
    virtual std::unique_ptr<Cell> createCell (const juce::ValueTree& node) = 0;

private:
    std::unique_ptr<Cell> createObject (const juce::ValueTree& node) final
    {
        auto cell = createCell (node);
        matrix.addChildComponent (*cell);
        return cell;
    }

    juce::ValueTree nodeOf (const Cell& cell) const final { return cell.getNode(); }
    void objectAdded (Cell&) final { changed(); }
    void objectRemoved (std::unique_ptr<Cell>& cell, int) final
    {
        matrix.removeChildComponent (cell.get());
        changed();
    }
    void objectOrderChanged() final { changed(); }

    void changed()
    {
        if (onChange != nullptr)
            onChange();
    }

    juce::Component& matrix;
};
