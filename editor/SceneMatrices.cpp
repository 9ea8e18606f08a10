// SPDX-License-Identifier: GPL-3.0-or-later
#include "SceneMatrices.h"

#include "LoopHexMatrix.h"
#include "model/ModelIds.h"

SceneHexMatrix::SceneCells::SceneCells (SceneHexMatrix& matrix, juce::ValueTree list)
    : HexCellList<SceneHex> (matrix, std::move (list)), owner (matrix)
{
    // Any change to the cell list lays out the matrix again, so the scene cells and the new-scene
    // cell move together.
    onChange = [&matrix] { matrix.resized(); };
    // newSceneHex is declared before scenes in the matrix, so a resize started from here finds it
    // constructed.
    rebuildObjects();
}

bool SceneHexMatrix::SceneCells::isSuitableType (const juce::ValueTree& node) const { return node.hasType (ModelIds::SCENE); }

std::unique_ptr<SceneHex> SceneHexMatrix::SceneCells::createCell (const juce::ValueTree& node)
{
    return std::make_unique<SceneHex> (node, owner.undoManager, owner.rings);
}

SceneHexMatrix::SceneHexMatrix (juce::ValueTree list, juce::UndoManager& um, RingTicker& ringTicker)
    : sceneList (std::move (list)), undoManager (um), rings (ringTicker), newSceneHex (sceneList, undoManager),
      scenes (*this, sceneList)
{
    // The matrix lets clicks through to its cells and takes none itself.
    setInterceptsMouseClicks (false, true);
    addChildComponent (newSceneHex);
    resized();
}

SceneHexMatrix::~SceneHexMatrix() = default;

// Example: three scenes take rows 0 to 2 of column 0 and the new-scene cell takes row 3; once
// scenes fill every row, the extra scenes stay hidden and no new-scene cell shows.
void SceneHexMatrix::resized()
{
    // Everything is hidden first, so only the cells placed below end up visible.
    scenes.hideAll();
    newSceneHex.setVisible (false);
    int n = 0;
    for (auto& cell : scenes.getObjects())
    {
        if (n < HexGeometry::rows)
        {
            cell->setBounds (HexGeometry::cellBox (n, 0));
            cell->setVisible (true);
        }
        ++n;
    }
    if (n < HexGeometry::rows)
    {
        newSceneHex.setBounds (HexGeometry::cellBox (n, 0));
        newSceneHex.setVisible (true);
    }
}

// ---------------------------------------------------------------------------------------------

SceneLoopHexMatrix::SceneLoopHexMatrix (juce::ValueTree s, juce::UndoManager& um)
    : scene (std::move (s)), undoManager (um)
{
    setInterceptsMouseClicks (false, true);
    trackList = scene.getRoot().getChildWithName (ModelIds::TRACK_LIST);
    // The scene's parent is the list whose indexOf gives the entry index that rebuild uses.
    sceneList = scene.getParent();
    scene.addListener (this);
    trackList.addListener (this);
    // Listening on all three catches tracks, clips and scenes coming or going, whichever subtree
    // they are in.
    sceneList.addListener (this);
    rebuild();
}

SceneLoopHexMatrix::~SceneLoopHexMatrix()
{
    sceneList.removeListener (this);
    trackList.removeListener (this);
    scene.removeListener (this);
}

SceneTrackHex* SceneLoopHexMatrix::getTrackCell (int track) const
{
    // An index out of range gives nullptr instead of an element.
    return juce::isPositiveAndBelow (track, (int) trackHexes.size()) ? trackHexes[(size_t) track].get() : nullptr;
}

SceneClipHex* SceneLoopHexMatrix::getClipCell (int track, int clip) const
{
    if (! juce::isPositiveAndBelow (track, (int) clipHexes.size()))
        return nullptr;
    const auto& clips = clipHexes[(size_t) track];
    return juce::isPositiveAndBelow (clip, (int) clips.size()) ? clips[(size_t) clip].get() : nullptr;
}

void SceneLoopHexMatrix::rebuild()
{
    trackHexes.clear();
    clipHexes.clear();
    // Example: for the third scene i is 2, so each track uses child 2 of its TRACK_SNAP_LIST and
    // each clip uses child 2 of its CLIP_SNAP_LIST.
    const int i = sceneList.isValid() ? sceneList.indexOf (scene) : -1;
    // An index without an entry (a scene beyond the snapshot entries, or one that has left its
    // list) gives an empty node: the cell shows and writes nothing.
    const auto entry = [i] (const juce::ValueTree& list) { return i >= 0 ? list.getChild (i) : juce::ValueTree(); };
    for (const auto& track : trackList)
    {
        // Children of the track list that are not TRACKs get no cell and no clip row.
        if (! track.hasType (ModelIds::TRACK))
            continue;
        trackHexes.push_back (std::make_unique<SceneTrackHex> (entry (track.getChildWithName (ModelIds::TRACK_SNAP_LIST)), undoManager));
        // Added hidden; resized shows only the cells it places.
        addChildComponent (*trackHexes.back());
        // Each TRACK adds one clip row, even an empty one, so clipHexes[t] stays aligned with
        // trackHexes[t].
        auto& clips = clipHexes.emplace_back();
        for (const auto& clip : track.getChildWithName (ModelIds::CLIP_LIST))
        {
            clips.push_back (std::make_unique<SceneClipHex> (entry (clip.getChildWithName (ModelIds::CLIP_SNAP_LIST)), undoManager));
            addChildComponent (*clips.back());
        }
    }
}

void SceneLoopHexMatrix::resized()
{
    std::vector<int> clipsPerTrack;
    for (const auto& clips : clipHexes)
        clipsPerTrack.push_back ((int) clips.size());
    // Example: clipsPerTrack {2, 0} gives one position list per track, where entry 0 is the track
    // cell and entries 1 and 2 are that track's clips 0 and 1.
    const auto positions = LoopHexMatrix::layOut (clipsPerTrack);
    const auto place = [] (juce::Component& cell, LoopHexMatrix::Position p)
    {
        // A negative row means the layout has no place for the cell, so it stays hidden.
        cell.setVisible (p.row >= 0);
        if (p.row >= 0)
            cell.setBounds (HexGeometry::cellBox (p.row, p.col));
    };
    for (size_t t = 0; t < positions.size(); ++t)
    {
        place (*trackHexes[t], positions[t][0]);
        for (size_t c = 0; c < clipHexes[t].size(); ++c)
            place (*clipHexes[t][c], positions[t][c + 1]);
    }
}

void SceneLoopHexMatrix::structureChanged (const juce::ValueTree& child)
{
    // Only these three types change which index or which nodes the cells stand for; any other
    // child added or removed leaves the cells as they are.
    if (child.hasType (ModelIds::TRACK) || child.hasType (ModelIds::CLIP) || child.hasType (ModelIds::SCENE))
    {
        rebuild();
        resized();
    }
}

void SceneLoopHexMatrix::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child) { structureChanged (child); }

void SceneLoopHexMatrix::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int) { structureChanged (child); }
