// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GlobalValueSliders.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The strip across the top of the editor. So far it holds its three value controls in their
// places (tempo knob, time signature, master gain); its buttons, main menu and commands are
// still to come. It is already the editor's command target, with no commands yet.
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
