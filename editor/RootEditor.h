// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

class SoundList;
class MainComponent;

// The content of the main window for one project, laid out at the editor's logical size.
class RootEditor : public juce::Component
{
public:
    RootEditor (juce::ValueTree root,
                juce::UndoManager& undoManager,
                juce::AudioDeviceManager& deviceManager,
                SoundList& soundList,
                MainComponent& mainComponent);

private:
    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RootEditor)
};
