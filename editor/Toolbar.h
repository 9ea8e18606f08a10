// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GlobalValueSliders.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The strip across the top of the editor: the tempo knob, the time signature and the master
// gain, each in its fixed slot. It is the editor's command target and defines no commands.
class Toolbar : public juce::Component, public juce::ApplicationCommandTarget
{
public:
    Toolbar (juce::ValueTree root, juce::UndoManager& undoManager);

    void resized() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>&) override {}
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override {}
    bool perform (const InvocationInfo&) override { return false; }

    TempoSlider& getTempoSlider() noexcept { return tempoSlider; }
    TimeSigEditor& getTimeSigEditor() noexcept { return timeSigEditor; }
    MasterGainSlider& getMasterGainSlider() noexcept { return masterGainSlider; }

private:
    juce::ValueTree root;
    TempoSlider tempoSlider;
    TimeSigEditor timeSigEditor;
    MasterGainSlider masterGainSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toolbar)
};
