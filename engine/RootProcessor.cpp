// SPDX-License-Identifier: GPL-3.0-or-later
#include "RootProcessor.h"

RootProcessor::RootProcessor (juce::ValueTree root, juce::UndoManager&, juce::AudioDeviceManager& dm, SoundList&)
    : tree (root), deviceManager (dm)
{
    player.setProcessor (this);
    deviceManager.addAudioCallback (&player);
}

RootProcessor::~RootProcessor()
{
    deviceManager.removeAudioCallback (&player);
    player.setProcessor (nullptr);
}
