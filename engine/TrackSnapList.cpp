// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackSnapList.h"

TrackSnapList::TrackSnapList (juce::ValueTree trackSnapListTree, juce::UndoManager* um)
    : tree (std::move (trackSnapListTree)), undoManager (um)
{
}
