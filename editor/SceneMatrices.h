// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HexCellList.h"
#include "SceneHexes.h"

#include <memory>
#include <vector>

// The scene list: scene j on the first cell of row j, then the cell that appends a scene while
// there are fewer than eleven.
class SceneHexMatrix : public HexMatrix
{
public:
    SceneHexMatrix (juce::ValueTree sceneList, juce::UndoManager& undoManager, RingTicker& rings);
    ~SceneHexMatrix() override;

    void resized() override;

    int getNumSceneCells() const { return scenes.size(); }
    SceneHex* getSceneCell (int scene) const { return scenes[scene]; }
    SceneNewHex& getNewSceneCell() noexcept { return newSceneHex; }

private:
    class SceneCells : public HexCellList<SceneHex>
    {
    public:
        SceneCells (SceneHexMatrix& matrix, juce::ValueTree sceneList);
        ~SceneCells() override
        {
            onChange = nullptr;
            freeObjects();
        }

    private:
        bool isSuitableType (const juce::ValueTree& node) const override;
        std::unique_ptr<SceneHex> createCell (const juce::ValueTree& node) override;
        SceneHexMatrix& owner;
    };

    juce::ValueTree sceneList;
    juce::UndoManager& undoManager;
    RingTicker& rings;
    SceneNewHex newSceneHex;
    SceneCells scenes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SceneHexMatrix)
};

// One scene's snapshot, laid out as the loop grid: per track its TRACK_SNAP cell, then a
// CLIP_SNAP cell per clip, all of the scene's entry index. Its cells stand for an index, which
// moves when scenes before it come or go, so any track, clip or scene added or removed
// rebuilds them.
class SceneLoopHexMatrix : public HexMatrix, private juce::ValueTree::Listener
{
public:
    SceneLoopHexMatrix (juce::ValueTree scene, juce::UndoManager& undoManager);
    ~SceneLoopHexMatrix() override;

    void resized() override;

    int getNumTrackCells() const { return (int) trackHexes.size(); }
    SceneTrackHex* getTrackCell (int track) const;
    SceneClipHex* getClipCell (int track, int clip) const;

private:
    void rebuild();
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int) override;
    void structureChanged (const juce::ValueTree& child);

    juce::ValueTree scene;
    juce::UndoManager& undoManager;
    std::vector<std::unique_ptr<SceneTrackHex>> trackHexes;
    std::vector<std::vector<std::unique_ptr<SceneClipHex>>> clipHexes;
    juce::ValueTree trackList, sceneList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SceneLoopHexMatrix)
};
