// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTestSupport.h"
#include "editor/HexButton.h"
#include "editor/HexCellList.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"

#include <gtest/gtest.h>

namespace
{
// A matrix as the pages build them: a cell class, a list that says which children get a cell,
// and a layout that places the cells from a grid position.
struct TestCell : HexButton
{
    // Keeps the model node the cell was made for, so the tests can check which scene each cell
    // shows and in what order.
    explicit TestCell (juce::ValueTree n) : node (std::move (n)) {}
    juce::ValueTree getNode() const { return node; }
    juce::ValueTree node;
};

// Scene list cells built as the pages build them; the tests drive this list only through the scene
// ValueTree, then read the cells and their grid positions back.
struct TestCells : HexCellList<TestCell>
{
    TestCells (juce::Component& matrix, juce::ValueTree sceneList, int capacity)
        : HexCellList (matrix, std::move (sceneList), Following::everything, capacity)
    {
        // Builds the cells for the scenes already in the list. This runs before TestMatrix assigns
        // onChange, so this first build is never counted in layouts.
        rebuildObjects();
    }
    // Only SCENE children get a cell. The "OTHER" child in the first test is passed over, so two
    // scenes give two cells.
    bool isSuitableType (const juce::ValueTree& node) const override { return node.hasType (ModelIds::SCENE); }
    std::unique_ptr<TestCell> createCell (const juce::ValueTree& node) override { return std::make_unique<TestCell> (node); }
};

struct TestMatrix : HexMatrix
{
    // The default capacity is the whole grid, so only the capacity test limits how many children
    // get cells.
    TestMatrix (juce::ValueTree sceneList, int capacity = HexGeometry::cells) : cells (*this, std::move (sceneList), capacity)
    {
        // Lays the cells out again after each change in the list and counts the layouts. One
        // insert, one removal and one move give exactly 3.
        cells.onChange = [this] { resized(); ++layouts; };
        // Setting the size calls resized() directly, which places the cells first built, without
        // counting a layout.
        setSize (415, 680);
    }
    void resized() override
    {
        // Placing starts at column 0 of startRow. With startRow 1, the first two scenes land at
        // (1, 0) and (1, 1).
        int row = startRow, col = 0;
        // Hides every cell first, so cells that placeFrom never reaches, past the limit or the
        // grid's end, stay hidden and read as (-1, -1).
        cells.hideAll();
        cells.placeFrom (row, col, limit);
    }
    int startRow = 1;
    int limit = HexGeometry::cells;
    int layouts = 0;
    TestCells cells;
};

// An index of -1 appends the scene. Any other index inserts it there and shifts later scenes, and
// their cells, one place on.
juce::ValueTree addScene (juce::ValueTree list, int index = -1)
{
    auto scene = ModelDefaults::createScene();
    list.addChild (scene, index, nullptr);
    return scene;
}

} // namespace

TEST (HexCellList, CellsFollowTheModelListAndArePlacedInItsOrder)
{
    auto list = ModelDefaults::createSceneList();
    auto first = addScene (list);
    list.appendChild (juce::ValueTree ("OTHER"), nullptr); // not a cell's child type
    auto second = addScene (list);
    TestMatrix matrix (list);
    ASSERT_EQ (matrix.cells.size(), 2);
    EXPECT_EQ (matrix.cells[0]->getParentComponent(), &matrix);
    EXPECT_EQ (matrix.cells[0]->getNode(), first);
    EXPECT_EQ (EditorTest::gridPositionOf (*matrix.cells[0]), std::make_pair (1, 0));
    EXPECT_EQ (EditorTest::gridPositionOf (*matrix.cells[1]), std::make_pair (1, 1));

    // Added in the middle: the cells shift; removed: they close up; moved: they follow.
    auto middle = addScene (list, 1);
    // Only the change since the matrix was built is counted here.
    EXPECT_EQ (matrix.layouts, 1);
    ASSERT_EQ (matrix.cells.size(), 3);
    EXPECT_EQ (matrix.cells[1]->getNode(), middle);
    EXPECT_EQ (EditorTest::gridPositionOf (*matrix.cells[2]), std::make_pair (1, 2));
    list.removeChild (first, nullptr);
    ASSERT_EQ (matrix.cells.size(), 2);
    EXPECT_EQ (matrix.getNumChildComponents(), 2) << "the removed cell left the matrix";
    EXPECT_EQ (EditorTest::gridPositionOf (*matrix.cells.findObjectFor (middle)), std::make_pair (1, 0));
    list.moveChild (list.indexOf (second), 0, nullptr);
    EXPECT_EQ (EditorTest::gridPositionOf (*matrix.cells.findObjectFor (second)), std::make_pair (1, 0));
    EXPECT_EQ (EditorTest::gridPositionOf (*matrix.cells.findObjectFor (middle)), std::make_pair (1, 1));
    EXPECT_EQ (matrix.layouts, 3);
}

TEST (HexCellList, PlacementWrapsRowsStopsAtItsLimitAndAtTheGridsEnd)
{
    auto list = ModelDefaults::createSceneList();
    for (int i = 0; i < 7; ++i)
        addScene (list);
    TestMatrix matrix (list);
    // Row 1 holds five cells, the sixth and seventh go to row 2.
    EXPECT_EQ (EditorTest::gridPositionOf (*matrix.cells[4]), std::make_pair (1, 4));
    EXPECT_EQ (EditorTest::gridPositionOf (*matrix.cells[5]), std::make_pair (2, 0));

    // With a limit of 3 on the same seven scenes, the fourth cell is no longer placed.
    matrix.limit = 3;
    matrix.resized();
    EXPECT_EQ (EditorTest::gridPositionOf (*matrix.cells[2]), std::make_pair (1, 2));
    EXPECT_EQ (EditorTest::gridPositionOf (*matrix.cells[3]), std::make_pair (-1, -1));

    // From the last row, only its six positions are left.
    matrix.limit = HexGeometry::cells;
    // Row 10 is the last of the grid's eleven rows and holds six cells. From it, scenes 0 to 5
    // fill (10, 0) to (10, 5) and scene 6 has no place.
    matrix.startRow = 10;
    matrix.resized();
    EXPECT_EQ (EditorTest::gridPositionOf (*matrix.cells[5]), std::make_pair (10, 5));
    EXPECT_EQ (EditorTest::gridPositionOf (*matrix.cells[6]), std::make_pair (-1, -1));
}

TEST (HexCellList, ACapacityLeavesLaterChildrenWithoutCells)
{
    auto list = ModelDefaults::createSceneList();
    for (int i = 0; i < 3; ++i)
        addScene (list);
    // A capacity of 2 for three scenes.
    TestMatrix matrix (list, 2);
    EXPECT_EQ (matrix.cells.size(), 2);
    // A scene added later, past the capacity, gets no cell and adds no child component.
    addScene (list);
    EXPECT_EQ (matrix.cells.size(), 2);
    EXPECT_EQ (matrix.getNumChildComponents(), 2);
}
