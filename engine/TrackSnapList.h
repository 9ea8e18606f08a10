// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The track's arm in each of the eleven scene snapshots. Stand-in until scenes are built: it
// only keeps its node.
class TrackSnapList
{
public:
    TrackSnapList (juce::ValueTree trackSnapListTree, juce::UndoManager* undoManager);

    const juce::ValueTree& getTree() const noexcept { return tree; }

private:
    juce::ValueTree tree;
    juce::UndoManager* undoManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackSnapList)
};
