// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/MidiPorts.h"
#include "model/ElementModels.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>

// The model to the controller: every change of the controller page, of a pad, button, knob,
// slider-zone or note colour, of a note number, of the luminosity or of the arpeggiator mode
// is sent on the default MIDI output. Every 500 ms it checks whether that output is the
// controller's port and, when it becomes so, sends the dump of everything the controller
// shows for the current page. Message thread only.
class RemoteOutput : public juce::ValueTree::Listener,
                     public juce::Timer
{
public:
    static constexpr int pollIntervalMs = 500;

    RemoteOutput (juce::ValueTree root, juce::AudioDeviceManager& deviceManager);
    ~RemoteOutput() override;

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

    // The connection poll.
    void timerCallback() override;

    // The page, then every button, knob and slider-zone colour, the pad colours (on every page
    // but the keyboard page, whose pads show the notes), every note number and note colour, in
    // index order, then the luminosity and the arpeggiator mode.
    void sendDump();

    bool isConnected() const noexcept { return connectedIdentifier.isNotEmpty(); }

private:
    // The default output's identifier when it is the controller's port, else empty.
    juce::String controllerOutput();
    void send (const juce::MidiMessage& message);

    juce::ValueTree tree;
    juce::ValueTree buttonListNode, knobListNode, sliderNode, padListNode, keyboardNode, noteListNode;
    RemoteButtonList buttons;
    RemoteKnobList knobs;
    RemoteSlider slider;
    RemotePadList pads;
    NoteList notes;
    juce::AudioDeviceManager& deviceManager;
    std::shared_ptr<MidiPorts> ports;
    // The controller's output that the last poll found as the default output, or empty. A
    // controller plugged in again comes back under another identifier and gets the dump, even
    // when no poll fell between the two.
    juce::String connectedIdentifier;

    JUCE_DECLARE_NON_COPYABLE (RemoteOutput)
};
