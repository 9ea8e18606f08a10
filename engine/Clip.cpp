// SPDX-License-Identifier: GPL-3.0-or-later
#include "Clip.h"

#include "model/ModelIds.h"

Clip::Clip (juce::ValueTree clipTree, juce::UndoManager*, Playhead&, ClipList* owner)
    : tree (std::move (clipTree)),
      play (tree, ModelIds::play, nullptr),
      syncTicks (tree, ModelIds::syncTicks, nullptr),
      clipList (owner)
{
    auto loop = tree.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP);
    endTicks.referTo (loop, ModelIds::endTicks, nullptr, AtomicWrapper<double> (0.0));
}

Clip::~Clip() = default;
