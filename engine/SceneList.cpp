// SPDX-License-Identifier: GPL-3.0-or-later
#include "SceneList.h"

SceneList::SceneList (juce::ValueTree sceneListTree, juce::UndoManager& um, Playhead& ph, TrackList& tracks)
    : tree (sceneListTree), undoManager (um), playhead (ph), trackList (tracks)
{
}

SceneList::~SceneList() = default;

void SceneList::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // Without scenes there is nothing to start or stop; the requests are only taken.
    restartRequested.store (false);
    stopRequested.store (false);
}
