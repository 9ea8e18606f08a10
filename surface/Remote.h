// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

// The controller surface of one project.
class Remote
{
public:
    Remote (juce::ValueTree root, juce::UndoManager& undoManager, juce::AudioDeviceManager& deviceManager);

private:
    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Remote)
};
