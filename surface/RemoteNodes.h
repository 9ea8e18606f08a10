// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ModelIds.h"

#include <juce_data_structures/juce_data_structures.h>

// The controller's control lists of a project, as the pages bind to them.
namespace RemoteNodes
{
inline juce::ValueTree padList (const juce::ValueTree& root)
{
    return root.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::PAD_LIST);
}

inline juce::ValueTree buttonList (const juce::ValueTree& root)
{
    return root.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::BUTTON_LIST);
}
} // namespace RemoteNodes
