// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopHexMatrix.h"

#include "model/ModelIds.h"

LoopHexMatrix::TrackCells::TrackCells (LoopHexMatrix& matrix, juce::ValueTree list)
    : HexCellList<TrackHex> (matrix, std::move (list)), owner (matrix)
{
    // Every time a track is added, removed or reordered, the whole grid is laid out again; resized
    // returns early until the matrix is built.
    onChange = [&matrix] { matrix.resized(); };
    rebuildObjects();
}

bool LoopHexMatrix::TrackCells::isSuitableType (const juce::ValueTree& node) const { return node.hasType (ModelIds::TRACK); }

std::unique_ptr<TrackHex> LoopHexMatrix::TrackCells::createCell (const juce::ValueTree& node)
{
    // The owner's undoManager is usable here because it is declared, and so initialised, before
    // tracks.
    return std::make_unique<TrackHex> (node, owner.undoManager);
}

// Each row follows its TRACK's CLIP_LIST with no limit on the count, and keeps the TRACK itself so
// that ClipRows can match the row to its node.
LoopHexMatrix::ClipCells::ClipCells (LoopHexMatrix& matrix, juce::ValueTree t)
    : HexCellList<ClipHex> (matrix, t.getChildWithName (ModelIds::CLIP_LIST), Following::everything, ValueTreeObjectList<ClipHex>::unlimited),
      track (std::move (t)),
      owner (matrix)
{
    onChange = [&matrix] { matrix.resized(); };
    rebuildObjects();
}

bool LoopHexMatrix::ClipCells::isSuitableType (const juce::ValueTree& node) const { return node.hasType (ModelIds::CLIP); }

std::unique_ptr<ClipHex> LoopHexMatrix::ClipCells::createCell (const juce::ValueTree& node)
{
    return std::make_unique<ClipHex> (node, owner.undoManager, owner.rings);
}

LoopHexMatrix::ClipRows::ClipRows (LoopHexMatrix& matrix, juce::ValueTree list)
    : ValueTreeObjectList<ClipCells> (std::move (list)), owner (matrix)
{
    rebuildObjects();
}

bool LoopHexMatrix::ClipRows::isSuitableType (const juce::ValueTree& node) const { return node.hasType (ModelIds::TRACK); }

std::unique_ptr<LoopHexMatrix::ClipCells> LoopHexMatrix::ClipRows::createObject (const juce::ValueTree& node)
{
    return std::make_unique<ClipCells> (owner, node);
}

void LoopHexMatrix::ClipRows::objectRemoved (std::unique_ptr<ClipCells>& cells, int)
{
    // The row is destroyed first (its destructor clears onChange and frees its cells), and then
    // the remaining rows are laid out.
    cells.reset();
    owner.resized();
}

LoopHexMatrix::LoopHexMatrix (juce::ValueTree list, juce::UndoManager& um, RingTicker& ringTicker)
    : trackList (std::move (list)), undoManager (um), rings (ringTicker), tracks (*this, trackList), clipRows (*this, trackList)
{
    // The matrix itself ignores clicks; its cells still get them.
    setInterceptsMouseClicks (false, true);
    // Both lists call resized while they are being constructed; those calls return early, so this
    // one call does the first full layout.
    built = true;
    resized();
}

LoopHexMatrix::~LoopHexMatrix() = default;

ClipHex* LoopHexMatrix::getClipCell (int track, int clip) const
{
    auto* cells = clipRows[track];
    // Gives nullptr when the track has no row, and also when the clip index finds no cell.
    return cells != nullptr ? (*cells)[clip] : nullptr;
}

// Suppose each row holds 3 cells and clipsPerTrack is {2, 4}. Track 0 gets (0,0), (0,1) and (0,2);
// the row fills, so row becomes 1 and col 0, and no extra step is taken. Track 1 then gets (1,0),
// (1,1), (1,2), (2,0) and (2,1), ending at col 2, so the next track would start on row 3.
std::vector<std::vector<LoopHexMatrix::Position>> LoopHexMatrix::layOut (const std::vector<int>& clipsPerTrack)
{
    std::vector<std::vector<Position>> positions;
    int row = 0;
    for (const int clips : clipsPerTrack)
    {
        auto& cells = positions.emplace_back();
        int col = 0;
        // clips + 1 cells: the track's own cell, then one for each clip.
        for (int i = 0; i <= clips; ++i)
        {
            // Past the last grid row the walk keeps counting, so each track still gets clips + 1
            // positions.
            cells.push_back (row < HexGeometry::rows ? Position { row, col } : Position { -1, -1 });
            if (++col >= HexGeometry::rowLength (row))
            {
                ++row;
                col = 0;
            }
        }
        // A track whose cells ended on a full row has moved on already.
        if (col != 0)
            ++row;
    }
    return positions;
}

void LoopHexMatrix::resized()
{
    if (! built)
        return;
    // Each list lays the grid out after its own change; while a track comes or goes the other
    // list may not have followed yet, so rows are matched by their TRACK.
    std::vector<int> clipsPerTrack;
    std::vector<ClipCells*> rows;
    // The tracks' order decides the rows. A track whose clip row is not found yet counts as having
    // no clips.
    for (auto& trackCell : tracks.getObjects())
    {
        auto* cells = clipRows.findObjectFor (trackCell->getNode());
        rows.push_back (cells);
        clipsPerTrack.push_back (cells != nullptr ? cells->size() : 0);
    }
    // Hiding everything first leaves any cell that is not placed below hidden, whether it is past
    // the grid or left over.
    for (auto& cells : clipRows.getObjects())
        cells->hideAll();
    tracks.hideAll();

    const auto positions = layOut (clipsPerTrack);
    for (size_t t = 0; t < positions.size(); ++t)
    {
        const auto place = [] (juce::Component& cell, Position p)
        {
            if (p.row < 0)
                return;
            cell.setBounds (HexGeometry::cellBox (p.row, p.col));
            cell.setVisible (true);
        };
        // positions has one entry per track cell, because clipsPerTrack was built from the same
        // list.
        place (*tracks[(int) t], positions[t][0]);
        for (int c = 0; c < clipsPerTrack[t]; ++c)
            place (*(*rows[t])[c], positions[t][(size_t) c + 1]);
    }
}
