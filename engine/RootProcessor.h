// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ProcessorBase.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

class SoundList;

// The top of the engine for one project. It plays itself on the audio device through a
// player of its own, attached for its whole life.
class RootProcessor : public ProcessorBase
{
public:
    RootProcessor (juce::ValueTree root, juce::UndoManager& undoManager, juce::AudioDeviceManager& deviceManager, SoundList& soundList);
    ~RootProcessor() override;

private:
    juce::ValueTree tree;
    juce::AudioProcessorPlayer player;
    juce::AudioDeviceManager& deviceManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RootProcessor)
};
