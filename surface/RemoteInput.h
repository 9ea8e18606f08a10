// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/MidiPorts.h"
#include "model/ElementModels.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The controller's events into the model: registers itself on the controller's MIDI input
// once the root processor has enabled it, and turns pad, button, knob and slider messages
// into writes of REMOTE's nodes (without undo). Each message is parsed on the message thread.
// When it lets go of the controller's input or takes one, every control still held in the tree
// is released, so that a cable pulled mid-gesture leaves no page, hold or button behind.
class RemoteInput : public juce::MidiInputCallback,
                    public juce::ChangeListener,
                    public juce::Timer
{
public:
    static constexpr int pollIntervalMs = 500;

    // Message thread. Attaches at the first change notification of the device manager.
    RemoteInput (juce::ValueTree remote, juce::AudioDeviceManager& deviceManager);
    ~RemoteInput() override;

    // Message thread: follows the controller's input as the device set-up changes.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Message thread, every 500 ms: lets go of the input once its port is gone. The device
    // manager says nothing when a MIDI port disappears, and a pad held then must not stay held
    // until the controller comes back (its long press would fire meanwhile).
    void timerCallback() override;

    // MIDI input thread: posts a copy of the message to the message thread.
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    // Message thread: applies one message of the controller; anything else is ignored.
    void handleSysEx (const juce::MidiMessage& message);

    bool isAttached() const noexcept { return attached; }

private:
    void detach();
    bool isAttachedPortListed (const juce::Array<juce::MidiDeviceInfo>& inputs) const;
    // The controller came or went: what it held is held no longer.
    void releaseHeldControls();

    juce::ValueTree tree;
    RemoteButtonList buttons;
    RemoteKnobList knobs;
    RemoteSlider slider;
    RemotePadList pads;
    juce::AudioDeviceManager& deviceManager;
    std::shared_ptr<MidiPorts> ports;
    // Message thread only.
    bool attached = false;
    juce::String attachedIdentifier;

    // Made on the message thread at construction. The MIDI input thread copies it into each
    // posted call (the copy only counts a reference atomically, and the registration is gone
    // before this object is destroyed); the message thread, which alone destroys this object,
    // checks it before the call runs, so a call posted before a project switch finds nothing.
    juce::WeakReference<RemoteInput> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RemoteInput)
    JUCE_DECLARE_NON_COPYABLE (RemoteInput)
};
