// SPDX-License-Identifier: GPL-3.0-or-later
#include "Remote.h"

#include "model/ModelIds.h"

Remote::Remote (juce::ValueTree root, juce::UndoManager& undoManager, juce::AudioDeviceManager& deviceManager, ChoreTimer& chores)
    : tree (root),
      activeSensing (deviceManager),
      input (tree.getChildWithName (ModelIds::REMOTE), deviceManager),
      output (tree, deviceManager),
      menuButtonBar (tree, chores),
      undoRedoButton (tree.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::BUTTON_LIST), undoManager),
      pages (tree)
{
    // All pages must be set before start() makes the dispatcher listen, because setPage expects no
    // listener yet.
    pages.buildEveryPage ({ tree, undoManager, clock, chores });
    pages.start();
}

Remote::~Remote() = default;
