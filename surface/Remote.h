// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/ActiveSensing.h"
#include "surface/KnobTurn.h"
#include "surface/MenuButtonBar.h"
#include "surface/PageDispatcher.h"
#include "surface/RemoteInput.h"
#include "surface/RemoteOutput.h"
#include "surface/UndoRedoButton.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

// The controller surface of one project: the MIDI link (keep-alive, input, output), the
// global buttons and the controller's pages. Built by the main component after the root
// processor and rebuilt on every project switch; the members are built in the order below
// and destroyed in reverse.
class Remote
{
public:
    // The chores are the project's tick, which the root processor owns.
    Remote (juce::ValueTree root, juce::UndoManager& undoManager, juce::AudioDeviceManager& deviceManager, ChoreTimer& chores);
    ~Remote();

    RemoteInput& getInput() noexcept { return input; }
    RemoteOutput& getOutput() noexcept { return output; }
    // The object of a page number as its own type, or nullptr.
    template <typename PageType>
    PageType* getPage (Page page) const
    {
        return dynamic_cast<PageType*> (pages.getPage (page));
    }

private:
    juce::ValueTree tree;
    MillisecondClock clock;
    ActiveSensing activeSensing;
    RemoteInput input;
    RemoteOutput output;
    MenuButtonBar menuButtonBar;
    UndoRedoButton undoRedoButton;
    // Registered on ROOT after the output and the button bar, so a page change reaches the
    // pages after the output has sent it and the bar has coloured its buttons.
    PageDispatcher pages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Remote)
};
