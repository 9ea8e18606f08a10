// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipList.h"

ClipList::ClipList (juce::ValueTree clipListTree, juce::UndoManager* um, Playhead& ph, Track& owner)
    : tree (std::move (clipListTree)), undoManager (um), playhead (ph), track (owner)
{
}

ClipList::~ClipList() = default;

void ClipList::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // Nothing plays yet; the transport's requests are taken so that they do not pile up.
    restartRequested.store (false);
    stopRequested.store (false);
}

Clip* ClipList::getClip (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) clips.size()) ? clips[(size_t) index].get() : nullptr;
}
