// SPDX-License-Identifier: GPL-3.0-or-later
#include "VirtualMidiPorts.h"

#include <algorithm>
#include <thread>

VirtualMidiPorts::VirtualMidiPorts() = default;

VirtualMidiPorts::~VirtualMidiPorts()
{
    // Detaches this object as the sender's sink before its members are destroyed.
    sender.setSink (nullptr);
}

juce::String VirtualMidiPorts::plugInput (const juce::String& name, const juce::String& identifier)
{
    std::lock_guard<std::recursive_mutex> l (lock);
    // Generated identifiers share one counter across inputs and outputs: plugging an input and
    // then an output gives "virtual-in-1" and "virtual-out-2". A given identifier is used as it
    // stands, and nothing checks it against those already listed.
    const auto id = identifier.isNotEmpty() ? identifier : "virtual-in-" + juce::String (nextPortNumber++);
    inputs.add ({ name, id });
    return id;
}

juce::String VirtualMidiPorts::plugOutput (const juce::String& name, const juce::String& identifier)
{
    std::lock_guard<std::recursive_mutex> l (lock);
    const auto id = identifier.isNotEmpty() ? identifier : "virtual-out-" + juce::String (nextPortNumber++);
    outputs.add ({ name, id });
    return id;
}

void VirtualMidiPorts::unplugInput (const juce::String& identifier)
{
    std::lock_guard<std::recursive_mutex> l (lock);
    // Removes every listing with that identifier but leaves enabledInputs and registrations alone,
    // so the same identifier plugged again comes back enabled and with its callbacks.
    inputs.removeIf ([&] (const juce::MidiDeviceInfo& d) { return d.identifier == identifier; });
}

void VirtualMidiPorts::unplugOutput (const juce::String& identifier)
{
    {
        std::lock_guard<std::recursive_mutex> l (lock);
        // The listing is removed inside its own scope, so the lock is released before the default
        // output is checked and the sender is touched.
        outputs.removeIf ([&] (const juce::MidiDeviceInfo& d) { return d.identifier == identifier; });
    }
    // Only an unplugged default output drops the sink and clears the default. This path neither
    // counts as a default output change nor notifies.
    if (getDefaultOutputIdentifier() == identifier)
    {
        sender.setSink (nullptr);
        std::lock_guard<std::recursive_mutex> l (lock);
        defaultOutput = {};
    }
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiPorts::getAvailableInputs()
{
    std::lock_guard<std::recursive_mutex> l (lock);
    return inputs;
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiPorts::getAvailableOutputs()
{
    std::lock_guard<std::recursive_mutex> l (lock);
    return outputs;
}

void VirtualMidiPorts::setInputEnabled (const juce::String& identifier, bool shouldBeEnabled)
{
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> l (lock);
        // Enabling needs the input to be listed, so an unlisted identifier is ignored; disabling
        // works on any identifier, listed or not.
        const bool listed = std::any_of (inputs.begin(), inputs.end(), [&] (const juce::MidiDeviceInfo& d) { return d.identifier == identifier; });
        const bool wasEnabled = enabledInputs.contains (identifier);

        if (shouldBeEnabled && listed)
            enabledInputs.addIfNotAlreadyThere (identifier);
        else if (! shouldBeEnabled)
            enabledInputs.removeString (identifier);

        // Compared after the edit, so enabling an enabled input or disabling a disabled one counts
        // as no change.
        changed = wasEnabled != enabledInputs.contains (identifier);
    }

    // As the device manager: only a real change is broadcast.
    if (changed)
        notifyChange();
}

bool VirtualMidiPorts::isInputEnabled (const juce::String& identifier)
{
    std::lock_guard<std::recursive_mutex> l (lock);
    return enabledInputs.contains (identifier);
}

void VirtualMidiPorts::addInputCallback (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    // Removing first keeps at most one registration per identifier and callback pair, so adding
    // twice does not deliver twice.
    removeInputCallback (identifier, callback);

    std::lock_guard<std::recursive_mutex> l (lock);
    // An empty identifier registers for all inputs unconditionally; a named input must already be
    // enabled, otherwise the add is dropped after any earlier registration was removed.
    if (identifier.isEmpty() || enabledInputs.contains (identifier))
        registrations.push_back ({ identifier, callback });
}

void VirtualMidiPorts::removeInputCallback (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    std::lock_guard<std::recursive_mutex> l (lock);
    // Matches the exact pair, so a callback registered for all inputs is removed only with the
    // empty identifier.
    registrations.erase (std::remove_if (registrations.begin(), registrations.end(),
                                         [&] (const Registration& r) { return r.identifier == identifier && r.callback == callback; }),
                         registrations.end());
}

void VirtualMidiPorts::setDefaultOutput (const juce::String& identifier)
{
    bool listed, changed;
    {
        std::lock_guard<std::recursive_mutex> l (lock);
        // Counted on every call, whether the identifier is the same, unlisted or empty.
        ++defaultOutputChanges;
        listed = std::any_of (outputs.begin(), outputs.end(), [&] (const juce::MidiDeviceInfo& d) { return d.identifier == identifier; });
        changed = defaultOutput != identifier;
    }

    // As with a device that fails to open: an unknown identifier leaves no default output.
    sender.setSink (nullptr);
    {
        std::lock_guard<std::recursive_mutex> l (lock);
        // An unlisted identifier, the empty one included, leaves no default output.
        defaultOutput = listed ? identifier : juce::String();
    }
    if (listed)
        sender.setSink (this);

    // changed compares the request, not the result: setting an unlisted "x" while the default is
    // empty still notifies, although the default stays empty.
    if (changed)
        notifyChange();
}

void VirtualMidiPorts::setChangeNotifier (std::function<void()> notifier)
{
    changeNotifier = std::move (notifier);
}

void VirtualMidiPorts::notifyChange()
{
    // Without a notifier, the change goes unreported.
    if (changeNotifier != nullptr)
        changeNotifier();
}

juce::String VirtualMidiPorts::getDefaultOutputIdentifier()
{
    std::lock_guard<std::recursive_mutex> l (lock);
    return defaultOutput;
}

void VirtualMidiPorts::receive (const juce::String& inputIdentifier, const juce::MidiMessage& message)
{
    std::lock_guard<std::recursive_mutex> l (lock);
    // Messages for an unlisted or disabled input are dropped before any callback sees them.
    const bool listed = std::any_of (inputs.begin(), inputs.end(), [&] (const juce::MidiDeviceInfo& d) { return d.identifier == inputIdentifier; });
    if (! listed || ! enabledInputs.contains (inputIdentifier))
        return;

    // Stamped on arrival in seconds of the high-resolution counter, as the framework's inputs
    // do: the player's collector places messages in the block by this time.
    juce::MidiMessage stamped (message);
    // The counter runs in milliseconds, so an arrival at 1234.5 ms is stamped 1.2345 s.
    stamped.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);

    // Callbacks run in registration order while the recursive lock is still held, so a callback
    // that calls back into this object on the same thread does not block itself.
    for (const auto& r : registrations)
        if (r.identifier.isEmpty() || r.identifier == inputIdentifier)
            r.callback->handleIncomingMidiMessage (nullptr, stamped);
}

void VirtualMidiPorts::sendMessageNow (const juce::MidiMessage& message)
{
    std::lock_guard<std::recursive_mutex> l (lock);
    // Filed under whatever output is the default at delivery time; with no default, the message is
    // filed under the empty identifier.
    sent[defaultOutput].push_back (message);
}

std::vector<juce::MidiMessage> VirtualMidiPorts::sentTo (const juce::String& outputIdentifier) const
{
    std::lock_guard<std::recursive_mutex> l (lock);
    const auto it = sent.find (outputIdentifier);
    // Returns a copy, and an output that was never sent to gives an empty vector.
    return it != sent.end() ? it->second : std::vector<juce::MidiMessage>();
}

void VirtualMidiPorts::clearSent()
{
    std::lock_guard<std::recursive_mutex> l (lock);
    sent.clear();
}

int VirtualMidiPorts::numRegistrations (const juce::String& inputIdentifier, juce::MidiInputCallback* callback) const
{
    std::lock_guard<std::recursive_mutex> l (lock);
    // Because addInputCallback removes before it adds, this count is 0 or 1.
    return (int) std::count_if (registrations.begin(), registrations.end(),
                                [&] (const Registration& r) { return r.identifier == inputIdentifier && r.callback == callback; });
}

int VirtualMidiPorts::numDefaultOutputChanges() const
{
    std::lock_guard<std::recursive_mutex> l (lock);
    return defaultOutputChanges;
}

// layer is declared before installed, so it is constructed first and installed can take it.
ControllerPorts::ControllerPorts()
    : layer (std::make_shared<VirtualMidiPorts>()),
      installed (layer)
{
    // Neither port is given an identifier, so both get generated ones. The input is not enabled
    // and no default output is set here.
    input = layer->plugInput (portName);
    output = layer->plugOutput (portName);
}

ControllerPorts::~ControllerPorts() = default;

void ControllerPorts::play (const std::vector<juce::MidiMessage>& messages)
{
    // The thread gets its own copy of the messages, and joining it before returning means receive
    // has run for every message, in order.
    std::thread midiThread ([this, messages]
                            {
                                for (const auto& m : messages)
                                    layer->receive (input, m);
                            });
    midiThread.join();
}

void ControllerPorts::noteOn (int noteNumber, int velocity, int channel)
{
    play ({ juce::MidiMessage::noteOn (channel, noteNumber, (juce::uint8) velocity) });
}

void ControllerPorts::noteOff (int noteNumber, int channel)
{
    play ({ juce::MidiMessage::noteOff (channel, noteNumber) });
}

std::vector<juce::MidiMessage> ControllerPorts::received()
{
    // Waits for the sender first, so that messages queued before this call are in the result.
    layer->getSender().waitUntilDelivered();
    return layer->sentTo (output);
}
