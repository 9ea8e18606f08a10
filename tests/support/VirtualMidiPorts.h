// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/MidiPorts.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// MIDI ports that exist only inside the test process, behind the engine's port layer: ports
// can be plugged and unplugged, inputs enabled, callbacks registered as the device manager
// registers them, and messages injected on an input from any thread, as a driver's MIDI
// thread would deliver them. Whatever the application sends reaches the output that is the
// default at that moment, through the layer's one sender.
class VirtualMidiPorts : public MidiPorts,
                         private MidiSender::Sink
{
public:
    VirtualMidiPorts();
    ~VirtualMidiPorts() override;

    // Message thread: returns the port's identifier; without one given, a new identifier is
    // made (a device plugged again may keep its identifier, so one may be given).
    juce::String plugInput (const juce::String& name, const juce::String& identifier = {});
    juce::String plugOutput (const juce::String& name, const juce::String& identifier = {});
    // Message thread: the port disappears from the listings. As with the device manager, an
    // input keeps its enabled state and its callbacks; an unplugged default output leaves none.
    void unplugInput (const juce::String& identifier);
    void unplugOutput (const juce::String& identifier);

    // The layer's interface.
    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override;
    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override;
    void setInputEnabled (const juce::String& identifier, bool shouldBeEnabled) override;
    bool isInputEnabled (const juce::String& identifier) override;
    void addInputCallback (const juce::String& identifier, juce::MidiInputCallback* callback) override;
    void removeInputCallback (const juce::String& identifier, juce::MidiInputCallback* callback) override;
    void setDefaultOutput (const juce::String& identifier) override;
    juce::String getDefaultOutputIdentifier() override;

    // Any thread: hands the message, stamped with its time of arrival, to every callback
    // registered on that input (or on all inputs), if the input is listed and enabled. The
    // source given to the callbacks is null.
    void receive (const juce::String& inputIdentifier, const juce::MidiMessage& message);

    // Any thread: what was sent to an output so far, in arrival order.
    std::vector<juce::MidiMessage> sentTo (const juce::String& outputIdentifier) const;
    void clearSent();

    // Message thread: called where a device manager broadcasts a change of its own devices
    // (an input enabled or disabled, the default output set), so that a test can pass it on
    // to a device manager's change listeners. Empty: nobody is told.
    void setChangeNotifier (std::function<void()> notifier);

    // How many times a callback is registered on an input.
    int numRegistrations (const juce::String& inputIdentifier, juce::MidiInputCallback* callback) const;
    // How many times the default output was set (to any identifier, the empty one included).
    int numDefaultOutputChanges() const;

private:
    void sendMessageNow (const juce::MidiMessage& message) override;

    struct Registration
    {
        juce::String identifier;
        juce::MidiInputCallback* callback;
    };

    // Guards everything below; held while callbacks run, as the device manager holds its
    // MIDI callback lock.
    mutable std::recursive_mutex lock;
    int nextPortNumber = 1;
    juce::Array<juce::MidiDeviceInfo> inputs, outputs;
    juce::StringArray enabledInputs;
    std::vector<Registration> registrations;
    juce::String defaultOutput;
    int defaultOutputChanges = 0;
    std::map<juce::String, std::vector<juce::MidiMessage>> sent;
    // Message thread only.
    std::function<void()> changeNotifier;

    void notifyChange();
};

// The controller's two ports, "Trelin" in and out, on virtual ports installed for every
// device manager while this object lives. Create it before the engine under test.
class ControllerPorts
{
public:
    static inline const juce::String portName { "Trelin" };

    ControllerPorts();
    ~ControllerPorts();

    VirtualMidiPorts& ports() { return *layer; }
    const juce::String& inputIdentifier() const { return input; }
    const juce::String& outputIdentifier() const { return output; }

    // Delivers the messages on the controller's input from a thread of its own, as the MIDI
    // driver's thread does, and returns once they are delivered.
    void play (const std::vector<juce::MidiMessage>& messages);
    void noteOn (int noteNumber, int velocity, int channel = 1);
    void noteOff (int noteNumber, int channel = 1);

    // What the application sent to the controller, once the sender has delivered everything
    // queued so far.
    std::vector<juce::MidiMessage> received();

private:
    std::shared_ptr<VirtualMidiPorts> layer;
    MidiPorts::ScopedOverride installed;
    juce::String input, output;
};
