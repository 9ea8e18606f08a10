// SPDX-License-Identifier: GPL-3.0-or-later
#include "Remote.h"

Remote::Remote (juce::ValueTree root, juce::UndoManager&, juce::AudioDeviceManager&) : tree (root) {}
