// SPDX-License-Identifier: GPL-3.0-or-later
#include "Remote.h"

#include "model/ModelIds.h"

Remote::Remote (juce::ValueTree root, juce::UndoManager& undoManager, juce::AudioDeviceManager& deviceManager)
    : tree (root),
      activeSensing (deviceManager),
      input (tree.getChildWithName (ModelIds::REMOTE), deviceManager),
      output (tree, deviceManager),
      menuButtonBar (tree),
      undoRedoButton (tree.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::BUTTON_LIST), undoManager),
      pages (tree)
{
    pages.buildEveryPage ({ tree, undoManager, clock });
    pages.start();
}

Remote::~Remote() = default;
