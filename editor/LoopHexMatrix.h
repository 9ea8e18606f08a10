// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipHex.h"
#include "HexCellList.h"
#include "TrackHex.h"

// The loop page's grid: each TRACK a row, its TrackHex first, then a ClipHex per CLIP.
class LoopHexMatrix : public HexMatrix
{
public:
    LoopHexMatrix (juce::ValueTree trackList, juce::UndoManager& undoManager, RingTicker& rings);
    ~LoopHexMatrix() override;

    void resized() override;

    int getNumTrackCells() const { return tracks.size(); }
    TrackHex* getTrackCell (int track) const { return tracks[track]; }
    // The cell of clip `clip` of track `track`, or nullptr.
    ClipHex* getClipCell (int track, int clip) const;

    // The grid walk shared with the scene-loop matrix: each track starts a row at its first
    // cell, its clips follow and wrap onto the next rows; the next track starts on a fresh row.
    // Gives each cell's (row, col) in order, track cell first; a cell past the grid gets row -1.
    struct Position
    {
        int row, col;
    };
    static std::vector<std::vector<Position>> layOut (const std::vector<int>& clipsPerTrack);

private:
    class TrackCells : public HexCellList<TrackHex>
    {
    public:
        TrackCells (LoopHexMatrix& matrix, juce::ValueTree trackList);
        ~TrackCells() override
        {
            onChange = nullptr;
            freeObjects();
        }

    private:
        bool isSuitableType (const juce::ValueTree& node) const override;
        std::unique_ptr<TrackHex> createCell (const juce::ValueTree& node) override;
        LoopHexMatrix& owner;
    };

    class ClipCells : public HexCellList<ClipHex>
    {
    public:
        ClipCells (LoopHexMatrix& matrix, juce::ValueTree track);
        ~ClipCells() override
        {
            onChange = nullptr;
            freeObjects();
        }
        const juce::ValueTree track;

    private:
        bool isSuitableType (const juce::ValueTree& node) const override;
        std::unique_ptr<ClipHex> createCell (const juce::ValueTree& node) override;
        LoopHexMatrix& owner;
    };

    // One ClipCells per TRACK.
    class ClipRows : public ValueTreeObjectList<ClipCells>
    {
    public:
        ClipRows (LoopHexMatrix& matrix, juce::ValueTree trackList);
        ~ClipRows() override { freeObjects(); }

    private:
        bool isSuitableType (const juce::ValueTree& node) const override;
        std::unique_ptr<ClipCells> createObject (const juce::ValueTree& node) override;
        juce::ValueTree nodeOf (const ClipCells& cells) const override { return cells.track; }
        void objectAdded (ClipCells&) override { owner.resized(); }
        void objectRemoved (std::unique_ptr<ClipCells>& cells, int) override;
        void objectOrderChanged() override { owner.resized(); }
        LoopHexMatrix& owner;
    };

    juce::ValueTree trackList;
    juce::UndoManager& undoManager;
    RingTicker& rings;
    // Set once every member exists: the lists report their first objects before that.
    bool built = false;
    TrackCells tracks;
    ClipRows clipRows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopHexMatrix)
};
