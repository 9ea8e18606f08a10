// SPDX-License-Identifier: GPL-3.0-or-later
#include "RootEditor.h"

RootEditor::RootEditor (juce::ValueTree root, juce::UndoManager&, juce::AudioDeviceManager&, SoundList&, MainComponent&)
    : tree (root)
{
}
