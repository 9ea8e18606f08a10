// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/MidiSender.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

// The engine's thin layer over the MIDI devices of one audio device manager: listing inputs
// and outputs, enabling an input, input callbacks, the default output and sending on it.
// The real layer passes everything on to juce::AudioDeviceManager, juce::MidiInput and
// juce::MidiOutput; tests install a layer of virtual ports instead. Message thread, except
// the sender's audio-thread side.
class MidiPorts
{
public:
    virtual ~MidiPorts() = default;

    virtual juce::Array<juce::MidiDeviceInfo> getAvailableInputs() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() = 0;

    virtual void setInputEnabled (const juce::String& identifier, bool shouldBeEnabled) = 0;
    virtual bool isInputEnabled (const juce::String& identifier) = 0;

    // As the device manager does: adding first removes an earlier registration of the same
    // callback on the same input, and registers only on an enabled input (or on all inputs,
    // for the empty identifier).
    virtual void addInputCallback (const juce::String& identifier, juce::MidiInputCallback* callback) = 0;
    virtual void removeInputCallback (const juce::String& identifier, juce::MidiInputCallback* callback) = 0;

    // The empty identifier leaves no default output.
    virtual void setDefaultOutput (const juce::String& identifier) = 0;
    virtual juce::String getDefaultOutputIdentifier() = 0;

    // Every send on the default output, from the audio thread and the message thread.
    MidiSender& getSender() noexcept { return sender; }

    // The layer of a device manager: a test's installed layer if there is one, otherwise the
    // real layer, shared by everyone who holds it for that device manager and kept alive by
    // them. Message thread. The holders must let it go before the device manager is destroyed.
    static std::shared_ptr<MidiPorts> forDeviceManager (juce::AudioDeviceManager& deviceManager);

    // While one exists, forDeviceManager answers with the given layer for every device
    // manager. For tests, which have no MIDI devices of the system to work with.
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (std::shared_ptr<MidiPorts> layer);
        ~ScopedOverride();

    private:
        std::shared_ptr<MidiPorts> previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };

protected:
    MidiPorts() = default;

    // Derived layers set the sink and clear it again in their destructor, before their sink
    // is destroyed.
    MidiSender sender;

private:
    JUCE_DECLARE_NON_COPYABLE (MidiPorts)
};

// The layer over the system's MIDI devices.
class DeviceMidiPorts : public MidiPorts,
                        private juce::ChangeListener,
                        private MidiSender::Sink
{
public:
    explicit DeviceMidiPorts (juce::AudioDeviceManager& deviceManager);
    ~DeviceMidiPorts() override;

    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override;
    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override;
    void setInputEnabled (const juce::String& identifier, bool shouldBeEnabled) override;
    bool isInputEnabled (const juce::String& identifier) override;
    void addInputCallback (const juce::String& identifier, juce::MidiInputCallback* callback) override;
    void removeInputCallback (const juce::String& identifier, juce::MidiInputCallback* callback) override;
    void setDefaultOutput (const juce::String& identifier) override;
    juce::String getDefaultOutputIdentifier() override;

private:
    // The device manager deletes its own default output when the default changes (also from
    // the audio settings dialog) without telling a sending thread. The sender therefore sends
    // on a port of its own for the same device, reopened when the default changes.
    void followDefaultOutput();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void sendMessageNow (const juce::MidiMessage& message) override;

    juce::AudioDeviceManager& deviceManager;
    // Replaced by the message thread while the sender holds no message (setSink waits),
    // used by the sending thread.
    std::unique_ptr<juce::MidiOutput> output;
    juce::String outputIdentifier;

    JUCE_DECLARE_NON_COPYABLE (DeviceMidiPorts)
};
