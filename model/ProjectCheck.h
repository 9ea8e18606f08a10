// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Whether a tree read from a file or built by New can become the live project: a ROOT with
// every child the engine, the editor and the controller index (SOUND_LIST aside, which the
// switch adds), with the fixed-size lists at their sizes. The element lists index those
// children without checking, so anything less would be read out of range later.
namespace ProjectCheck
{
bool isCompleteRoot (const juce::ValueTree& root);

// Message thread, before an engine is built on the tree: brings every number that the engine
// reads into the range that the editor and the controller keep it in, so that a damaged or
// crafted file cannot make the audio thread count for ever (a tempo of millions, a loop end
// beyond any song). Written without undo: the values were never the user's.
void bringIntoRange (juce::ValueTree root);

// A controller knob's steps not yet applied, as many as a loaded file keeps: more than the
// widest range a knob edits, so that a larger amount would move every edit no further.
constexpr int maxKnobSteps = 1000;
} // namespace ProjectCheck
